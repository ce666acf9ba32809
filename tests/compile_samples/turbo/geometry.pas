UNIT Geometry;
(* A unit of its own: interface, implementation and an initialisation. *)
INTERFACE

FUNCTION Area(W, H: INTEGER): LONGINT;

IMPLEMENTATION

VAR Calls: WORD;

FUNCTION Area(W, H: INTEGER): LONGINT;
BEGIN
  INC(Calls);
  Area := LONGINT(W) * H;
END;

BEGIN
  Calls := 0;
END.
