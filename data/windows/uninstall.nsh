; The file type goes with the game; the player's record and settings stay, and they are told where.
DeleteRegKey SHCTX "Software\Classes\FuseWalk.Run"
DeleteRegKey SHCTX "Software\Classes\.fwr"
ExpandEnvStrings $0 "%APPDATA%"
MessageBox MB_OK|MB_ICONINFORMATION "Fuse Walk will be removed. Your record and settings stay, in fusewalk.dat in $0\Fuse Walk (or in the game's own folder, where it could write there): delete that file to remove them too." /SD IDOK
