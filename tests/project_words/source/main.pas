program Main;

uses Crt, SHAPES, util;

var
  Current: TSHAPE;
  i: integer;

begin
  CURRENT.KIND := SKSQUARE;
  current.size := CLAMP(10, 0, 100);
  for I := 1 to 3 do
    DRAWSHAPE(current, i);
  writeln('DrawShape CURRENT'); { current }
  (* CURRENT *)
end.
