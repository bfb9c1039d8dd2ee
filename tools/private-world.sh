# A private world for one run of an installer program: its own temporary,
# cache, state, configuration, registry and programs folders and an empty
# settings file, so that runs leave nothing behind and see nothing of each
# other. Sourced by tools/demo.sh, the window click-through test and
# bench/window.sh.

# private_world DIR: makes the world afresh in DIR (what was there goes) and
# sets the array PRIVATE_WORLD to the environment that points a program at it.
# The caller adds what differs (services, locale, runtime folder).
private_world() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"/{tmp,cache,state,config,registry,opt}
  chmod 700 "$dir"/{tmp,cache,state,config}
  : >"$dir/settings.conf"
  PRIVATE_WORLD=(TMPDIR="$dir/tmp" XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state"
    XDG_CONFIG_HOME="$dir/config" QM_SETTINGS_FILE="$dir/settings.conf" QM_REGISTRY_DIR="$dir/registry"
    QM_PROGRAMS_DIR="$dir/opt")
}
