# Shared by the scripts that run the program under Xvfb (screenshots, benchmarks, the
# package check). Source it; it defines functions only.

# Installs the Debian packages of the list that are missing.
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# Starts an X server on the display with a screen of the size given (WIDTHxHEIGHT),
# exports DISPLAY and sets xvfb to the server's process id.
start_xvfb() {
  Xvfb "$1" -screen 0 "$2x24" -noreset >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY="$1"
  sleep 1
}
