# Shared by the setup and the test command: whether the i686 build's tests can
# run here. They need a kernel that runs i386 code (some kernels are built
# without it and refuse with "Exec format error") and Debian's 32-bit Wine.
# Source paths.sh first.

# Succeeds when the kernel runs a tiny static i386 program that prints "i386".
kernel_runs_i386() {
  command -v as >/dev/null && command -v ld >/dev/null || return 1
  mkdir -p "$repo_root/build"
  # Beside the build folders, which must allow running programs anyway (/tmp
  # may be mounted noexec).
  local dir out=
  dir=$(mktemp -d "$repo_root/build/.i386-probe.XXXXXX")
  cat >"$dir/probe.s" <<'EOF'
  .globl _start
_start:
  movl $4, %eax
  movl $1, %ebx
  movl $text, %ecx
  movl $5, %edx
  int $0x80
  movl $1, %eax
  xorl %ebx, %ebx
  int $0x80
text:
  .ascii "i386\n"
EOF
  if as --32 -o "$dir/probe.o" "$dir/probe.s" 2>/dev/null &&
    ld -m elf_i386 -o "$dir/probe" "$dir/probe.o" 2>/dev/null; then
    out=$("$dir/probe" 2>/dev/null) || out=
  fi
  rm -rf "$dir"
  [ "$out" = i386 ]
}

wine32_installed() {
  [ -x /usr/lib/wine/wine ] || return 1
  local p
  for p in wine32:i386 libwine:i386; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || return 1
  done
}

# Prints why the i686 tests cannot run here; prints nothing when they can.
i686_tests_blocker() {
  if ! kernel_runs_i386; then
    echo "this kernel does not run 32-bit (i386) programs"
  elif ! wine32_installed; then
    echo "32-bit Wine (wine32:i386, libwine:i386) is not installed; scripts/setup.sh installs it when apt can do so without removing a package"
  fi
}
