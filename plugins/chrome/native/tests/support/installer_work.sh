# The installer tool and the host copied into a scratch folder for a Wine
# test, sourced by the tests with their arguments WINE_RUN INSTALLER_EXE
# HOST_EXE: sets `work` (removed at exit), `installer`, `winwork` (the folder
# as Windows names it) and `wine` (cmake/wine-run, which knows the prefix).
wine_run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$2" "$work/zelvora-docbridge-install.exe"
cp "$3" "$work/zelvora-docbridge.exe"
installer="$work/zelvora-docbridge-install.exe"
wine() { "$wine_run" "$@"; }
winwork=$(wine winepath.exe -w "$work" 2>/dev/null | tr -d '\r')
