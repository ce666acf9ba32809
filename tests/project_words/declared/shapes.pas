unit Shapes;

interface

type
  TKind = (skCircle, skSquare);
  TShape = record
    Kind: TKind;
    Size: Integer;
  end;

procedure DrawShape(var Shape: TShape; Scale: Integer);

implementation

procedure DrawShape(var Shape: TShape; Scale: Integer);
var
  ch: Char;
begin
  ch := '*';
  if Shape.Kind = skCircle then
    Writeln(Shape.Size * Scale, ch);
end;

end.
