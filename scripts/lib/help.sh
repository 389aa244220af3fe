# Sourced by the scripts here before anything else: with -h or --help as the first argument a
# script prints its header comment (what it does, its usage, its settings) and exits with 0.
case "${1:-}" in
-h | --help)
    sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"
    exit 0
    ;;
esac
