#!/usr/bin/env bash
# Lints the web console's JavaScript (src/web/static, Leaflet left out) with
# ESLint. ESLint comes from npm, at a fixed version, installed on first use
# into build/eslint (GUIDEPOST_ESLINT_DIR elsewhere); nothing is installed
# system-wide.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${GUIDEPOST_ESLINT_DIR:-build/eslint}"
version=9.39.2
if [ ! -x "$dir/node_modules/.bin/eslint" ] \
  || [ "$(cat "$dir/version" 2>/dev/null)" != "$version" ]; then
  mkdir -p "$dir"
  npm install --prefix "$dir" --no-audit --no-fund --no-package-lock --silent \
    "eslint@$version" "@eslint/js@$version"
  echo "$version" > "$dir/version"
fi
ESLINT_JS="$(cd "$dir" && pwd)/node_modules/@eslint/js/src/index.js" \
  "$dir/node_modules/.bin/eslint" --config scripts/eslint.config.mjs --max-warnings 0 \
  src/web/static
echo "JavaScript: ESLint finds nothing to report."
