# Build tree and sanitizer of each build kind; sourced by the scripts.
build_dir() {
  case "$1" in
    plain) echo build ;;
    address) echo build-asan ;;
    thread) echo build-tsan ;;
    *) echo "unknown build kind: $1" >&2; return 2 ;;
  esac
}
build_sanitizer() {
  case "$1" in
    plain) echo "" ;;
    address) echo address ;;
    thread) echo thread ;;
    *) return 2 ;;
  esac
}
