; A run (.fwr) opens in the game as a replay, from Explorer and from a double click.
WriteRegStr SHCTX "Software\Classes\.fwr" "" "FuseWalk.Run"
WriteRegStr SHCTX "Software\Classes\FuseWalk.Run" "" "Fuse Walk run"
WriteRegStr SHCTX "Software\Classes\FuseWalk.Run\DefaultIcon" "" "$INSTDIR\fusewalk.exe,0"
WriteRegStr SHCTX "Software\Classes\FuseWalk.Run\shell\open\command" "" '"$INSTDIR\fusewalk.exe" --replay "%1"'
