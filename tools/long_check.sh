#!/usr/bin/env bash
# The long check, which tools/test.sh does not run: one real render past plain WAV's 4 GiB.
# bounce-render writes 10 voices x 54,000,000 frames (4.32 GB) as RF64; the check reads the header,
# reads the file back through libsndfile frame by frame (the renderer itself, with the fixture
# plug-in copying one channel of it), and compares its first frames with a short .f64 render and
# its last frames with the same render streamed into a pipe. It needs about 5 GB of free disk in
# build/long (or $LONG_CHECK_DIR) and takes a minute or two; the files go when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOUNCE_WERROR=ON >/dev/null
cmake --build build/native -j 4 --target bounce bounce-render standin_fixture
bin=build/native/bin
work=${LONG_CHECK_DIR:-build/long}
mkdir -p "$work"
trap 'rm -f "$work"/big.wav "$work"/copy.f64 "$work"/head.f64 "$work"/tail.bin' EXIT
frames=54000000

printf 'new 10\nvs 4096\nframes %d\n' "$frames" >"$work/big.score"
printf 'new 1 1\nvs 4096\nconnect 0 9\n' >"$work/copy.score" # the length is the input's
echo "== rendering $frames frames of 10 voices to $work/big.wav"
"$bin/bounce-render" "$work/big.score" -o "$work/big.wav" 2>/dev/null
echo "== reading it back through libsndfile"
"$bin/bounce-render" "$work/copy.score" --plugin "$bin/standin_fixture.so" --class fixture.gain~ \
  -i "$work/big.wav" -o "$work/copy.f64" 2>/dev/null
echo "== its first 100000 frames as .f64, its last 1000 through a pipe"
"$bin/bounce-render" "$work/big.score" --frames 100000 -o "$work/head.f64" 2>/dev/null
"$bin/bounce-render" "$work/big.score" -o - 2>/dev/null | tail -c $((1000 * 80)) >"$work/tail.bin"

/usr/bin/python3 - "$work" "$frames" <<'EOF'
import os, struct, sys
import numpy as np

work, frames = sys.argv[1], int(sys.argv[2])
path = os.path.join(work, "big.wav")
size = os.path.getsize(path)
with open(path, "rb") as f:
    head = f.read(256)
problems = []
def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        problems.append(what)

check(head[:4] == b"RF64" and head[8:16] == b"WAVEds64", "the file is RF64 with a ds64 chunk")
riff, data, count = struct.unpack("<QQQ", head[20:44])
check(struct.unpack("<I", head[4:8])[0] == 0xFFFFFFFF, "its RIFF size is 0xFFFFFFFF")
check(riff == size - 8, f"ds64 RIFF size {riff} is the file's length less 8 ({size - 8})")
check(data == frames * 80, f"ds64 data size {data} is {frames} frames of 80 bytes")
check(count == frames, f"ds64 sample count {count} is {frames}")
offset = size - data
check(head[offset - 8:offset - 4] == b"data", f"the samples start at byte {offset}")

big = np.memmap(path, dtype="<f8", mode="r", offset=offset).reshape(-1, 10)
copy = np.memmap(os.path.join(work, "copy.f64"), dtype="<f8", mode="r")
check(len(copy) == frames, f"libsndfile read {len(copy)} frames back")
step = 1 << 22
same = len(copy) == frames and all(
    np.array_equal(big[i:i + step, 9].view(np.uint64), copy[i:i + step].view(np.uint64))
    for i in range(0, frames, step))
check(same, "every sample of channel 9 came back bit for bit")
head_f64 = np.fromfile(os.path.join(work, "head.f64"), dtype="<f8").reshape(-1, 10)
check(np.array_equal(big[:100000].view(np.uint64), head_f64.view(np.uint64)),
      "the first 100000 frames are those of a 100000-frame .f64 render")
tail = np.fromfile(os.path.join(work, "tail.bin"), dtype="<f8").reshape(-1, 10)
check(np.array_equal(big[-1000:].view(np.uint64), tail.view(np.uint64)),
      "the last 1000 frames are those of the same render streamed into a pipe")
sys.exit(1 if problems else 0)
EOF
echo "long check passed"
