' Records: TYPE ... END TYPE, DIM AS, arrays of records, fields read and written (with the
' dotted names and after an element), a record inside a record, records passed to a SUB,
' LEN, SWAP, fields passed by reference, READ into fields, LSET/RSET of fields, and
' records through a RANDOM file.
TYPE Spot
  x AS INTEGER
  y AS SINGLE
END TYPE
TYPE Person
  name AS STRING * 8
  age AS INTEGER
  wage AS DOUBLE
  id AS LONG
  home AS Spot
END TYPE
DECLARE SUB Birthday (who AS Person)
DIM p AS Person, q AS Person
DIM crowd(1 TO 3) AS Person
PRINT LEN(p); LEN(p.home); LEN(p.age); LEN(p.name)
p.name = "Ann"
p.age = 41
p.wage = 1234.5
p.id = 70000
p.home.x = 3: p.home.y = 2.5
PRINT "["; p.name; "]"; p.age; p.wage; p.id; p.home.x; p.home.y
p.name = "Bartholomew"
PRINT "["; p.name; "]"
RSET p.name = "Cy"
PRINT "["; p.name; "]"
LSET p.name = "Dot"
PRINT "["; RTRIM$(p.name); "]"
Birthday p
PRINT p.age
q = p
q.age = q.age + 10
PRINT p.age; q.age; "["; RTRIM$(q.name); "]"
SWAP p.age, q.age
PRINT p.age; q.age
Bump p.age: Bump (q.age)
PRINT p.age; q.age
FOR i = 1 TO 3
  READ crowd(i).name, crowd(i).age
  crowd(i).home.x = i * 100
NEXT
DATA Eve, 20, Finn, 30, Gus, 40
Birthday crowd(2)
FOR i = 1 TO 3
  PRINT RTRIM$(crowd(i).name); crowd(i).age; crowd(i).home.x
NEXT
' A record is a block of bytes in a RANDOM file.
OPEN "people.dat" FOR RANDOM AS #1 LEN = LEN(p)
FOR i = 1 TO 3
  PUT #1, i, crowd(i)
NEXT
PRINT LOF(1); LOC(1)
GET #1, 2, q
PRINT RTRIM$(q.name); q.age; q.home.x
GET #1, , q
PRINT RTRIM$(q.name); q.age
CLOSE #1
KILL "people.dat"
' Fields read from a sequential file (the DOUBLE lies at an odd offset of the record).
OPEN "nums.txt" FOR OUTPUT AS #1
PRINT #1, "2.5, 77"
CLOSE #1
OPEN "nums.txt" FOR INPUT AS #1
INPUT #1, p.wage, p.home.x
CLOSE #1
KILL "nums.txt"
PRINT p.wage; p.home.x
' A record too long for the file's records is error 59.
ON ERROR GOTO trap
OPEN "short.dat" FOR RANDOM AS #1 LEN = 4
PUT #1, 1, p
CLOSE #1
KILL "short.dat"
END
trap:
PRINT "error"; ERR; "in line"; ERL
RESUME NEXT

SUB Birthday (who AS Person)
  who.age = who.age + 1
  DIM mine AS Person
  mine = who
  PRINT "happy birthday "; RTRIM$(mine.name); mine.age
END SUB

SUB Bump (n AS INTEGER)
  n = n + 100
END SUB
