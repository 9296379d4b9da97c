# Sourced by the browser checks: Debian's chromium (and node and npm) installed
# when missing, only the packages that are, and playwright-core from the npm
# registry in build/browser-check; no browser is ever downloaded. Sets
# chromium_bin and modules.
missing=()
command -v chromium >/dev/null || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]} > 0)); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
chromium_bin="$(command -v chromium)"
modules="build/browser-check"
if [ ! -d "$modules/node_modules/playwright-core" ]; then
  mkdir -p "$modules"
  cp scripts/browser-check/package.json "$modules/"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$modules" --no-audit --no-fund \
    --loglevel=error
fi
