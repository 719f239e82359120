"""Loudness of a mono clip after ITU-R BS.1770-4 (EBU R128), in LUFS.

K-weighting (a high shelf, then a high pass) at the clip's own rate, mean square over blocks of
400 ms every 100 ms, an absolute gate at -70 LUFS and a relative gate 10 LU under the gated mean.
A clip shorter than one block counts as one block over its whole length, so that short clicks
get a figure too.
"""

import math

BLOCK = 0.4
STEP = 0.1
ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0


def _biquad(x, b, a):
    b0, b1, b2 = b
    a1, a2 = a
    y = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
    return y


def k_weighted(samples, rate):
    """The signal through BS.1770's K filter, its coefficients derived for `rate`."""
    # stage 1: the head's high shelf
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10.0 ** (gain_db / 20.0)
    vb = vh ** 0.4996667741545416
    a0 = 1.0 + k / q + k * k
    shelf = _biquad(samples, ((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0),
                    (2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0))
    # stage 2: the RLB high pass
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1.0 + k / q + k * k
    return _biquad(shelf, (1.0, -2.0, 1.0), (2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0))


def _lufs(mean_square):
    return -0.691 + 10.0 * math.log10(mean_square) if mean_square > 0 else float("-inf")


def integrated(samples, rate):
    """Integrated loudness in LUFS; -inf for silence."""
    y = k_weighted(samples, rate)
    n = len(y)
    if n == 0:
        return float("-inf")
    block, step = int(round(BLOCK * rate)), int(round(STEP * rate))
    squares = [v * v for v in y]
    if n <= block:
        powers = [sum(squares) / n]
    else:
        # running sums: one pass however many blocks overlap
        prefix = [0.0]
        for s in squares:
            prefix.append(prefix[-1] + s)
        powers = [(prefix[i + block] - prefix[i]) / block for i in range(0, n - block + 1, step)]
    gated = [p for p in powers if _lufs(p) > ABSOLUTE_GATE]
    if not gated:
        return float("-inf")
    threshold = _lufs(sum(gated) / len(gated)) + RELATIVE_GATE
    gated = [p for p in gated if _lufs(p) > threshold]
    return _lufs(sum(gated) / len(gated))


def peak_db(samples):
    peak = max((abs(s) for s in samples), default=0.0)
    return 20.0 * math.log10(peak) if peak > 0 else float("-inf")
