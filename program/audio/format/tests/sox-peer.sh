# What the sox peer checks of the audio tests share; sourced by them. Each
# check reads one manifest that AudioTests wrote beside the files it names,
# and compares the samples of our result (signed 32-bit little-endian) with
# sox's result of the same work.

# peer_manifest CHECK FOLDER FILE: sets manifest to the folder's file and
# status to 0; ends the check, failed, when the manifest is missing or empty.
peer_manifest() {
  manifest=$2/$3
  [ -s "$manifest" ] || { echo "$1: no manifest in $2"; exit 1; }
  status=0
}

# within_steps SOX OURS BITS STEPS: true when both files hold the same
# number of samples, at least one, and no sample of ours lies more than
# STEPS steps of the depth BITS from sox's; otherwise says by how much.
within_steps() {
  python3 - "$@" <<'PY'
import struct, sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
step = 1 << (32 - int(sys.argv[3]))
if len(a) != len(b) or len(a) == 0:
    print('lengths %d and %d' % (len(a), len(b)))
    sys.exit(1)
n = len(a) // 4
x = struct.unpack('<%di' % n, a)
y = struct.unpack('<%di' % n, b)
worst = max(abs(p - q) for p, q in zip(x, y))
if worst > int(sys.argv[4]) * step:
    print('worst difference %.3f steps' % (worst / step))
    sys.exit(1)
PY
}
