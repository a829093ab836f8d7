#!/usr/bin/python3
"""The peer of benchmarks/learner_comparison.m: scikit-learn's neighbourhood components analysis.

    /usr/bin/python3 benchmarks/nca_peer.py FOLDER SPLITS [SEED]

FOLDER holds, for each split s = 1..SPLITS, the training points split_SSS_X.bin (n x d) and
their labels split_SSS_y.bin (n x 1), written by learner_comparison.m. Each file is a matrix:
two little-endian uint64 (rows, columns), then rows * columns little-endian doubles, row by row.

For each split it fits StandardScaler, then NeighborhoodComponentsAnalysis with its default
parameters and random_state SEED (default 0), on those points, and writes the one linear map that
the two make together, A = components_ / scale_ (d' x d, for raw points; the scaler's centring
moves every point alike and so leaves the distances as they are), to split_SSS_A.bin in the same
format. fit_seconds.csv gets the time of each fit (scaler and NCA, time.perf_counter) with NCA's
n_iter_ (one more than the optimiser's iterations: 51 is the default max_iter of 50 reached), and
peer.txt the versions of scikit-learn and numpy. Set
OPENBLAS_NUM_THREADS=1 and OMP_NUM_THREADS=1 for a fit on one core (scripts/learner_comparison.sh
does).
"""
import os
import sys
import time

import numpy as np
import sklearn
from sklearn.neighbors import NeighborhoodComponentsAnalysis
from sklearn.preprocessing import StandardScaler


def read_matrix(path):
    """The matrix of a file: its shape header, then its doubles row by row."""
    with open(path, "rb") as stream:
        rows, columns = np.fromfile(stream, dtype="<u8", count=2)
        values = np.fromfile(stream, dtype="<f8", count=int(rows * columns))
    if values.size != rows * columns:
        raise ValueError(f"{path}: {values.size} values for a {rows} x {columns} matrix")
    return values.reshape(int(rows), int(columns))


def write_matrix(path, matrix):
    """Writes a matrix as read_matrix reads it."""
    matrix = np.ascontiguousarray(matrix, dtype="<f8")
    with open(path, "wb") as stream:
        np.asarray(matrix.shape, dtype="<u8").tofile(stream)
        matrix.tofile(stream)


def fit_map(X, y, seed):
    """The map of the fitted scaler and NCA for raw points, the fit's time and iterations."""
    started = time.perf_counter()
    scaler = StandardScaler().fit(X)
    nca = NeighborhoodComponentsAnalysis(random_state=seed).fit(scaler.transform(X), y)
    seconds = time.perf_counter() - started
    A = nca.components_ / scaler.scale_
    # The map must give the differences of points what the fitted pipeline gives them.
    pairs = np.random.default_rng(seed).integers(0, X.shape[0], size=(2, min(50, X.shape[0])))
    through_pipeline = nca.transform(scaler.transform(X[pairs[0]])) - nca.transform(
        scaler.transform(X[pairs[1]]))
    through_map = (X[pairs[0]] - X[pairs[1]]) @ A.T
    scale = max(1.0, np.abs(through_pipeline).max())
    if not np.allclose(through_map, through_pipeline, rtol=0, atol=1e-9 * scale):
        raise AssertionError("the exported map does not reproduce the fitted pipeline")
    return A, seconds, nca.n_iter_


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    folder, splits = argv[1], int(argv[2])
    seed = int(argv[3]) if len(argv) == 4 else 0
    lines = ["split,fit_seconds,iterations,rows,columns"]
    for split in range(1, splits + 1):
        stem = os.path.join(folder, f"split_{split:03d}")
        X = read_matrix(stem + "_X.bin")
        y = read_matrix(stem + "_y.bin").ravel().astype(np.int64)
        if y.size != X.shape[0]:
            raise ValueError(f"{stem}: {y.size} labels for {X.shape[0]} points")
        A, seconds, iterations = fit_map(X, y, seed)
        write_matrix(stem + "_A.bin", A)
        lines.append(f"{split},{seconds:.6f},{iterations},{A.shape[0]},{A.shape[1]}")
        print(f"  NCA split {split}: {seconds:.2f} s, n_iter_ {iterations}", flush=True)
    with open(os.path.join(folder, "fit_seconds.csv"), "w") as stream:
        stream.write("\n".join(lines) + "\n")
    with open(os.path.join(folder, "peer.txt"), "w") as stream:
        stream.write(f"scikit-learn {sklearn.__version__}, numpy {np.__version__}\n")


if __name__ == "__main__":
    main(sys.argv)
