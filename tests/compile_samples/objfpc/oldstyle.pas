UNIT OldStyle;
{$MODE TP}
(* In mode tp the Object Pascal words are names, and comments do not nest. *)
INTERFACE

FUNCTION OldStyleSum(N: INTEGER): INTEGER;

IMPLEMENTATION

VAR Try, Class: INTEGER;

FUNCTION OldStyleSum(N: INTEGER): INTEGER;
BEGIN
  Try := N; Class := N * 2;
  { a { does not open a comment in mode tp }
  OldStyleSum := Try + Class;
END;

END.
