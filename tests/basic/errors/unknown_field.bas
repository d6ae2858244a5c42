TYPE Spot
  x AS INTEGER
END TYPE
DIM s AS Spot
s.z = 1
