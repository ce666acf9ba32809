PROGRAM Turbo;
{ A program in the style of its time: written in capitals, and it's full of
  quotes in comments. }
{$ASMMODE INTEL}
USES Geometry;
{$I MESSAGES.INC}
(* Directives and comments with quotes: it's, don't, 'quoted' BEGIN *)
(*$R-*)
TYPE
  TShade = (BLACK, WHITE, Orchid);  { the RTTI of an enumeration keeps its letters }
CONST
  Mask = $FF;
  Tens = $DEC;
  Big = 1E5;
  Names: ARRAY[1..3] OF STRING[10] = ('BEGIN', 'End', 'writeln');
VAR
  Shade: TShade;
  Count, Total: INTEGER;
  Ch: CHAR;
  Line: STRING;
  R: REAL;

FUNCTION Twice(N: LONGINT): LONGINT; ASSEMBLER;
ASM
  MOV EAX, N      { an END in a comment ends nothing }
  ADD EAX, EAX    (* nor does it's END here *)
END;

PROCEDURE Show(CONST What: STRING);
BEGIN
  WRITELN('Show: ', What, ' (* not a comment *) { nor this }');
END;

BEGIN
  Total := 0;
  FOR Count := 1 TO 3 DO
  BEGIN
    Show(Names[Count]);
    INC(Total, LENGTH(Names[Count]));
  END;
  Ch := UPCASE('q');
  Line := 'It''s ' + CHR(ORD(Ch)) + ' and ''BEGIN'' END';
  WRITELN(Line);
  R := Big / 4;
  WRITELN(Twice(21), ' ', Mask AND Tens, ' ', R:0:1, ' ', Area(3, 4));
  Shade := WHITE;
  WRITELN(ORD(Shade), ' ', Shade, ' ', Greeting);
  IF ODD(Total) THEN WRITELN('odd') ELSE WRITELN('even');
END.
