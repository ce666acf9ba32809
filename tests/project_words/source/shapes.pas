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

PROCEDURE drawshape(VAR shape: TShape; SCALE: integer);
VAR
  ch: Char;
BEGIN
  CH := '*';
  IF SHAPE.KIND = SKCIRCLE THEN
    WRITELN(SHAPE.SIZE * scale, CH);
END;

end.
