program Main;

uses Crt, Shapes, Util;

var
  Current: TShape;
  i: Integer;

begin
  Current.Kind := skSquare;
  Current.Size := Clamp(10, 0, 100);
  for i := 1 to 3 do
    DrawShape(Current, i);
  Writeln('DrawShape CURRENT'); { current }
  (* CURRENT *)
end.
