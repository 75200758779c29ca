; The file type goes with the game; the player's record and settings stay, and they are told where.
DeleteRegKey SHCTX "Software\Classes\FuseWalk.Run"
DeleteRegKey SHCTX "Software\Classes\.fwr"
SetShellVarContext current
MessageBox MB_OK|MB_ICONINFORMATION "Fuse Walk is removed. Your record and settings are kept, in fusewalk.dat in $APPDATA\Fuse Walk: delete that folder to remove them too." /SD IDOK
