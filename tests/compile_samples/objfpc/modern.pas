program Modern;
{$mode objfpc}{$H+}
{$asmmode intel}

uses SysUtils, OldStyle;  // the second unit is in mode tp, where try is a name

{ A { nested } comment in mode objfpc: it's still a comment here, WRITELN }
(* (* nested too *) and it's closed only here: BEGIN *)

type
  TShade = (Black, White);

  { TCounter: its properties' read and write are no procedures }
  TCounter = class
  private
    FCount: Integer;
    FName: String;
    procedure SetCount(AValue: Integer);
  public
    constructor Create(const AName: String);
    property Count: Integer read FCount write SetCount;
    property Name: String READ FName;
  end;

  EBadCount = class(Exception);

constructor TCounter.Create(const AName: String);
begin
  inherited Create;
  FName := AName;
end;

procedure TCounter.SetCount(AValue: Integer);
begin
  if AValue < 0 then
    RAISE EBadCount.Create('count can''t be negative: ' + IntToStr(AValue));
  Self.FCount := AValue;
end;

function Twice(N: LONGINT): LONGINT; assembler; nostackframe;
asm
  MOV EAX, EDI   // an END in a comment ends nothing
  ADD EAX, EAX
END;

var
  C: TCounter;
  S: STRING;
  Shade: TShade;
BEGIN
  C := TCounter.Create('Demo');
  TRY
    C.Count := 3;
    try
      C.Count := -1;
    EXCEPT
      ON E: EBadCount DO
        WRITELN('caught: ', E.Message);
    end;
    S := 'it''s ' + C.Name + ' with ' + IntToStr(C.Count) + ' // not a comment';
    WriteLn(S, ' ', Twice(21), ' ', $FF, ' ', %1010, ' ', &17, ' ', $DEC);
    WriteLn(OldStyleSum(2));
    Shade := White;
    WriteLn(Shade);
  FINALLY
    C.FREE;
  END;
END.
