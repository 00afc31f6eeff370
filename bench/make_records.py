"""Writes results records with random scores in the sample's fixed columns,
for the benchmark scripts:
    make_records.py SAMPLE SEED FOLDER:COUNT...
The folders are made and filled in the order given, from one random sequence,
so that the same arguments always give the same records."""
import os
import random
import sys

sample, seed = sys.argv[1], int(sys.argv[2])
lines = open(sample, "rb").read().split(b"\n")
random.seed(seed)
for target in sys.argv[3:]:
    folder, count = target.rsplit(":", 1)
    os.makedirs(folder)
    for i in range(int(count)):
        record = list(lines)
        for row in range(8, 15):
            record[row] = record[row][:2] + b"".join(b"%6d" % random.randint(0, 12) for _ in range(4))
        record[18] = b"".join(b"%4d" % random.randint(0, 12) for _ in range(4))
        with open(os.path.join(folder, "r%05d.Result" % i), "wb") as f:
            f.write(b"\n".join(record))
