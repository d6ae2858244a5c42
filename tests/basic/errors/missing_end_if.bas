IF x THEN
  PRINT x
