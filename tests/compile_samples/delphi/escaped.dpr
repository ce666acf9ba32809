program Escaped;
{$mode delphi}
{$APPTYPE CONSOLE}

uses
  SysUtils;

resourcestring
  SGreeting = 'Hello from %s, it''s BEGIN and END';

type
  TShape = class
  strict private
    FSides: Integer;
  public
    constructor Create(ASides: Integer);
    function Describe: String; virtual;
    property Sides: Integer Read FSides Write FSides default 3;
  end;

  TSquare = class(TShape)
  public
    function Describe: String; override;
  end;

constructor TShape.Create(ASides: Integer);
begin
  inherited Create;
  FSides := ASides;
end;

function TShape.Describe: String;
begin
  Result := Format('%d sides', [FSides]);
end;

function TSquare.Describe: String;
begin
  Result := 'square, ' + inherited Describe;
end;

var
  &Type: Integer;   // an escaped identifier keeps its letters: it's a name
  &Begin: String;
  Shape: TShape;
BEGIN
  &Type := $FF + $dec;
  &Begin := Format(SGreeting, ['Delphi']);
  Shape := TSquare.Create(4);
  TRY
    WriteLn(&Begin);
    WriteLn(Shape.Describe, ' ', &Type, ' ', SizeOf(Shape.Sides));
    Shape.Sides := 5;
    WRITELN(Shape.Sides);
  FINALLY
    Shape.Free;
  END;
END.
