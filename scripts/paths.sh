# Shared by the scripts: where the built image libraries and build folders live.
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps_root() { echo "${CARVOSSA_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/carvossa/deps-v1}"; }
deps_dir() { echo "$(deps_root)/$1"; }
build_dir() { echo "$repo_root/build/$1"; }
