# apt-get that waits while another install holds the package manager (the system's own
# updates, another apt-get or dpkg) instead of failing at once, saying once what it waits for.
# Sourced by setup.sh:  apt_get_waiting [sudo] apt-get ARGS...
# apt's own messages are read in the C locale; its other failures are returned as they come.
# QOR_APT_WAIT_SECONDS bounds the wait (default one hour).
apt_get_waiting() {
  local err rc said=0 start=$SECONDS holder
  err=$(mktemp)
  while :; do
    rc=0
    LC_ALL=C.UTF-8 "$@" 2>"$err" || rc=$?
    if [ "$rc" -ne 0 ] && grep -q -E 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$err" &&
       [ $((SECONDS - start)) -lt "${QOR_APT_WAIT_SECONDS:-3600}" ]; then
      if [ "$said" -eq 0 ]; then
        holder=$(grep -o -m1 'held by process [0-9]* ([^)]*)' "$err" | sed -E 's/held by process ([0-9]*) \((.*)\)/\2, processus \1/')
        echo "Le gestionnaire de paquets est occupé par un autre programme${holder:+ ($holder)} : attente de sa fin..."
        said=1
      fi
      sleep 2
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    [ "$said" -eq 0 ] || [ "$rc" -ne 0 ] || echo "Le gestionnaire de paquets est libre : l'installation continue."
    return "$rc"
  done
}
