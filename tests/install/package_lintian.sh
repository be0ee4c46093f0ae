#!/usr/bin/env bash
# The Debian package of a build, made by CPack as scripts/package makes it and checked by
# lintian: no error and no warning, and the files a Debian user looks for are in it.
# Usage: package_lintian.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack made no package"; }
deb=$(ls "$work"/stashfolio_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in usr/share/doc/stashfolio/copyright usr/share/doc/stashfolio/changelog.gz \
  usr/share/man/man1/stashfolio.1.gz usr/share/man/man1/stashfolio-cli.1.gz \
  usr/share/bash-completion/completions/stashfolio-cli usr/share/zsh/vendor-completions/_stashfolio-cli \
  usr/share/fish/vendor_completions.d/stashfolio-cli.fish usr/lib/stashfolio/libstashfolioprores.so; do
  grep -qx "./$file" <<<"$contents" || fail "the package lacks /$file"
done
# Root may run it, as on a build machine; lintian only says it does not recommend that.
code=0
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || code=$?
report=$(grep -v '^running with root privileges' "$work/lintian.log" || true)
[ "$code" -eq 0 ] && [ -z "$report" ] || fail "lintian (exit $code): $report"
echo "lintian: clean"
