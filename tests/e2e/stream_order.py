#!/usr/bin/env python3
"""Tells where each stretch of a recorded stream lies in the sound that was played.

    stream_order.py REC REF --channels 1 [--from-start] [--to-end | --played S] [--json FILE]

REC and REF are raw 44.1 kHz 16-bit stereo: the recording and the sound as decoded outside
the program. Every 10 ms window of the recording that is not silent is located in REF by its
samples (a least-squares match over every lag, cheap where the previous window predicts it),
then extended frame by frame, so the recording splits into runs that follow the sound sample
by sample. Between two runs the analyser sees what happened:

  - the sound continues where it left off after a few recorded frames of silence: the output
    stalled and inserted silence (a hiccup of the device under load);
  - the sound continues a few frames further on: the output dropped or replaced them;
  - the sound goes backwards (a block played twice, a block left stale in the ring, a refill
    too late), or jumps forward by more than the output ever drops (a block skipped, a block cut
    short, a refill into the block that is playing): a fault of the program.

Hiccups are listed and tolerated up to limits set from many runs on a loaded machine; faults
fail. The same analysis is then run over copies of this recording into which each fault of the
ring has been spliced (a block repeated, skipped, cut, refilled with stale content, a refill
into the playing block, a refill 40 ms late); each of them must fail, so the thresholds are
proved to catch them under the noise of this very run.

With --heard, writes the located sound without the silences the output inserted and prints
"START LENGTH" in seconds (without its first and last 20 ms) for sox's level and frequency
checks; the verdicts go to stderr; exit status 1 on a fault or a spliced fault not caught.
"""
import argparse
import json
import sys

import numpy as np

RATE = 44100
WIN = 441                  # frames per located window (10 ms)
SILENT = 64.0              # RMS of a window under which it counts as silence
MATCH = 8.0                # mean squared difference per sample of a match (decoders differ by ±2;
                           # the music matched elsewhere than its place differs by thousands)
NEAR = 6891                # frames either way searched first around the expected place
SAMPLE_TOL = 24            # largest per-sample difference inside a run (decoders differ by ±2)
MIN_PIECE = 32             # the shortest piece of sound located on its own; a few frames
                           # left over between two silences count as part of the silence
SLIP = 2                   # clock adjustments of the output: frames either way
# Hiccups of the output, measured over 23 runs of these tests on a machine loaded to a load
# average of 40 to 50 on 15 cores (stress-ng on every core, memory and disk workers, parallel
# builds): silences the output inserted of up to 104 ms each and 2.5 s in all, drops of up to
# 6.5 ms each (half a period of Wine's 10 ms mixer) and 176 ms in all, never a frame heard out
# of order and nothing but silence between the located pieces. The limits keep a margin of
# about 3 over those and stay far below the smallest fault of the ring: half a block (156 ms)
# lost, or any step back.
MAX_INSERT = int(0.300 * RATE)
MAX_DROP = int(0.025 * RATE)
MAX_LOST = int(0.600 * RATE)
START_TOL = int(0.06 * RATE)  # the sound may fade in: its first quiet frames are not located
BLOCK = 13782              # frames per ring block at 44.1 kHz 16-bit stereo
RING = 16 * BLOCK


def load(path):
    data = np.fromfile(path, dtype='<i2')
    n = len(data) // 2
    return data[:n * 2].reshape(n, 2).astype(np.float64)


class Locator:
    """Finds a window of the recording in the reference."""

    def __init__(self, ref, channels):
        self.ref = ref[:, channels]
        self.n = len(self.ref)
        size = 1
        while size < self.n + WIN:
            size *= 2
        self.size = size
        self.spec = [np.fft.rfft(self.ref[:, c], size) for c in range(len(channels))]
        self.sq = np.concatenate([[0.0], np.cumsum((self.ref ** 2).sum(axis=1))])

    def error(self, x, lag):
        """Mean squared difference per sample of window x against the reference at lag (None
        outside the reference)."""
        if lag < 0 or lag + len(x) > self.n:
            return None
        d = x - self.ref[lag:lag + len(x)]
        return float((d * d).sum() / d.size)

    def search(self, x, around=None):
        """The best lag for window x, over the whole reference or within NEAR frames of lag
        around, and its error."""
        w = len(x)
        lo, hi = 0, self.n
        if around is not None:
            lo, hi = max(0, around - NEAR), min(self.n, around + NEAR + w)
        if hi - lo < w:
            return None, None
        lags = hi - lo - w + 1
        if lo == 0 and hi == self.n:
            size, spec = self.size, self.spec
        else:
            size = 1
            while size < hi - lo + w:
                size *= 2
            spec = [np.fft.rfft(self.ref[lo:hi, c], size) for c in range(x.shape[1])]
        cross = np.zeros(lags)
        for c in range(x.shape[1]):
            cross += np.fft.irfft(spec[c] * np.conj(np.fft.rfft(x[:, c], size)), size)[:lags]
        energy = self.sq[lo + w:lo + w + lags] - self.sq[lo:lo + lags]
        lag = lo + int(np.argmin(energy - 2 * cross))
        return lag, self.error(x, lag)

    def find(self, x, around=None):
        """The lag at which window x is in the reference, near lag around first; None when
        it is nowhere."""
        if around is not None:
            lag, e = self.search(x, around)
            if lag is not None and e <= MATCH:
                return lag
        lag, e = self.search(x)
        return lag if lag is not None and e <= MATCH else None


def locate(rec, ref, channels):
    """Runs [rec_start, rec_end, offset] where rec[i] == ref[i + offset] for start <= i < end."""
    loc = Locator(ref, channels)
    r = rec[:, channels]
    runs = []
    predicted = None
    for a in range(0, len(r) - WIN + 1, WIN):
        x = r[a:a + WIN]
        if np.sqrt((x * x).mean()) < SILENT:
            continue
        # A window with a silence of the output inside is left to the pieces below.
        z = np.abs(x).max(axis=1) == 0
        if (z[1:] & z[:-1]).any():
            continue
        found = None
        if predicted is not None:
            for d in sorted(range(-SLIP, SLIP + 1), key=abs):
                e = loc.error(x, a + predicted + d)
                if e is not None and e <= MATCH:
                    found = predicted + d
                    break
        if found is None:
            lag = loc.find(x, None if predicted is None else a + predicted)
            if lag is not None:
                found = lag - a
        if found is None:
            continue
        if runs and runs[-1][2] == found and runs[-1][1] == a:
            runs[-1][1] = a + WIN
        else:
            runs.append([a, a + WIN, found])
        predicted = found
    # Each run grown frame by frame to where the samples stop following the sound (a lone
    # zero frame is taken when the sound goes on after it; two in a row are silence).
    def fits(i, off):
        j = i + off
        return 0 <= i < len(r) and 0 <= j < len(loc.ref) and np.abs(r[i] - loc.ref[j]).max() <= SAMPLE_TOL
    def live(i):
        return np.abs(r[i]).max() > 0
    def grow(k):
        run = runs[k]
        low = runs[k - 1][1] if k else 0
        high = runs[k + 1][0] if k + 1 < len(runs) else len(r)
        while run[0] > low and fits(run[0] - 1, run[2]) and \
                (live(run[0] - 1) or (run[0] - 2 >= low and fits(run[0] - 2, run[2]) and live(run[0] - 2))):
            run[0] -= 1
        while run[1] < high and fits(run[1], run[2]) and \
                (live(run[1]) or (run[1] + 1 < high and fits(run[1] + 1, run[2]) and live(run[1] + 1))):
            run[1] += 1
    for k in range(len(runs)):
        grow(k)
    # Pieces of sound between the runs that no whole window covered (a stretch shorter than a
    # window, or one off the window grid next to a silence or a slip of the output's clock):
    # located from their first frames and grown, until the gap is explained.
    k, low = 0, 0
    while k <= len(runs):
        high = runs[k][0] if k < len(runs) else len(r)
        i = low
        while i < high:
            if not live(i):
                i += 1
                continue
            # The stretch runs to the next silence (two zero frames in a row).
            j = i + 1
            while j < high and j - i < WIN and (live(j) or (j + 1 < high and live(j + 1))):
                j += 1
            n = j - i
            if n < MIN_PIECE:
                i = j
                continue
            lag = loc.find(r[i:i + n], i + runs[k - 1][2] if k else None)
            if lag is None:
                i += WIN // 4
                continue
            runs.insert(k, [i, i + n, lag - i])
            grow(k)
            i = runs[k][1]
            k += 1
        low = runs[k][1] if k < len(runs) else len(r)
        k += 1
    return runs


def judge(rec, ref, channels, from_start, to_end, played):
    """Events between runs, the faults among them, the hiccup figures and the sound's span."""
    runs = locate(rec, ref, channels)
    out = {'runs': len(runs), 'faults': [], 'gaps': [], 'hiccups': [], 'slips': 0,
           'insert_max': 0, 'drop_max': 0, 'inserted': 0, 'lost': 0}
    if not runs:
        out['faults'].append("no sound in the recording")
        return out
    def at(f):
        return "%.3f s" % (f / RATE)
    first, last = runs[0], runs[-1]
    if from_start and first[0] + first[2] > START_TOL:
        out['faults'].append("the recording starts %s into the sound" % at(first[0] + first[2]))
    end_ref = last[1] + last[2]
    if to_end and len(ref) - end_ref > WIN:
        out['faults'].append("the recording ends %s before the end of the sound" % at(len(ref) - end_ref))
    for prev, cur in zip(runs, runs[1:]):
        other = cur[0] - prev[1]                         # recorded frames between the runs
        missing = (cur[0] + cur[2]) - (prev[1] + prev[2])  # sound frames not heard (<0: again)
        where = at(prev[1] + prev[2])
        gap = rec[prev[1]:cur[0]][:, channels]
        quiet = other <= 0 or np.sqrt((gap * gap).mean()) <= SILENT or \
            np.count_nonzero(np.abs(gap).max(axis=1)) < MIN_PIECE
        out['gaps'].append((int(missing), int(other), bool(quiet)))
        if missing < -SLIP:
            out['faults'].append("%s of the sound played again at %s of the sound" % (at(-missing), at(cur[0] + cur[2])))
        elif missing <= SLIP and other <= SLIP:
            out['slips'] += 1
        elif missing <= SLIP:
            # The sound goes on where it stopped: the output inserted something.
            if not quiet:
                out['faults'].append("%s of something else inside the sound at %s" % (at(other), where))
            elif other > MAX_INSERT:
                out['faults'].append("the sound stops for %s at %s" % (at(other), where))
            else:
                out['hiccups'].append("%s of silence inserted at %s" % (at(other), where))
                out['insert_max'] = max(out['insert_max'], other)
                out['inserted'] += other
        else:
            # Sound frames lost, with or without something recorded in their place.
            if missing > MAX_DROP or other > MAX_INSERT:
                out['faults'].append("%s of the sound missing (%s recorded in its place) at %s"
                                     % (at(missing), at(max(other, 0)), where))
            elif not quiet:
                out['faults'].append("%s of the sound replaced by something else at %s" % (at(missing), where))
            else:
                out['hiccups'].append("%s of the sound dropped (%s of silence) at %s" % (at(missing), at(max(other, 0)), where))
                out['drop_max'] = max(out['drop_max'], missing)
                out['insert_max'] = max(out['insert_max'], max(other, 0))
                out['inserted'] += max(other, 0)
                out['lost'] += missing
    if out['lost'] > MAX_LOST:
        out['faults'].append("the output's drops add up to %s of the sound" % at(out['lost']))
    # Played for a time: the recording of it lasts as long, whatever silence the output put in.
    if played is not None and abs(last[1] - first[0] - played * RATE) > 0.6 * RATE:
        out['faults'].append("the sound lasts %s in the recording instead of about %.1f s" % (at(last[1] - first[0]), played))
    out['span'] = (first[0], last[1])
    out['located'] = runs
    return out


def recorded_frame(runs):
    """For runs in the sound's order: the function that gives the recorded frame holding a
    frame of the sound, or the next one heard after it (None past the last)."""
    def rec_of(frame):
        for r0, r1, off in runs:
            if frame < r1 + off:
                return max(r0, frame - off)
        return None
    return rec_of


def coded_sound(seconds):
    """The streaming test's sound: a 440 Hz tone on the left, a known noise sequence (the
    generator of the test program) on the right."""
    frames = int(seconds * RATE)
    t = np.arange(frames) / RATE
    left = np.round(16384.0 * np.sin(2 * 3.14159265358979 * 440.0 * t))
    x, code = 1, np.empty(frames)
    for i in range(frames):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        v = (x >> 16) & 0xFFFF
        code[i] = (v - 0x10000 if v >= 0x8000 else v) >> 2
    return np.stack([left, code], axis=1)


# The faults of the ring spliced into each recording and where in the sound (seconds): the
# stale ones need a ring of sound before them, the refill into the playing block a ring after.
SPLICES = [('repeated', 2.0), ('skipped', 2.0), ('cut', 3.0), ('stale', 5.3), ('into-playing', 0.5),
           ('late', 5.6)]


def splice(rec, rec_of, fault, at_s):
    """The part around at_s seconds of the sound of a copy of the recording into which one fault
    of the ring has been spliced (None when the recording is too short for it). rec_of turns a
    sound frame into the recorded frame that holds it (or the next one heard)."""
    p = int(at_s * RATE)
    a, half, b = rec_of(p), rec_of(p + BLOCK // 2), rec_of(p + BLOCK)
    if None in (a, half, b):
        return None
    out, end = rec.copy(), b
    if fault == 'repeated':          # a block played twice
        out, end = np.concatenate([rec[:b], rec[a:b], rec[b:]]), b + (b - a)
    elif fault == 'skipped':         # a block never played
        out, end = np.concatenate([rec[:a], rec[b:]]), a
    elif fault == 'cut':             # a block refilled short: its second half silent
        out[half:b] = 0
    elif fault in ('stale', 'into-playing', 'late'):
        if fault == 'stale':         # a block not refilled: it plays what it held a ring ago
            src, dst = rec_of(p - RING), (a, b)
        elif fault == 'into-playing':  # the next refill written into the playing block
            src, dst = rec_of(p + BLOCK // 2 + RING - BLOCK), (half, b)
        else:                        # a refill 40 ms late: the block's start is a ring old
            src, dst = rec_of(p - RING), (a, a + int(0.04 * RATE))
        n = dst[1] - dst[0]
        if src is None or src + n > len(rec):
            return None
        out[dst[0]:dst[1]] = rec[src:src + n]
    else:
        return None
    margin = int(0.5 * RATE)
    return out[max(0, a - margin):min(len(out), end + margin)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('rec')
    ap.add_argument('ref')
    ap.add_argument('--channels', default='1', help='channels to match, e.g. 1 or 0,1')
    ap.add_argument('--from-start', action='store_true', help='the recording must hold the sound from its start')
    ap.add_argument('--to-end', action='store_true', help='the recording must hold the sound to its end')
    ap.add_argument('--played', type=float, help='seconds of the sound that were played')
    ap.add_argument('--json', help='file to which the figures of this run are appended')
    ap.add_argument('--name', default='stream')
    ap.add_argument('--heard', help='file to which the located sound is written (raw, as REC), without the '
                    'silences the output put in, for the level and frequency checks')
    args = ap.parse_args()
    channels = [int(c) for c in args.channels.split(',')]
    rec, ref = load(args.rec), load(args.ref)
    res = judge(rec, ref, channels, args.from_start, args.to_end, args.played)
    name = args.name
    if 'span' in res:
        s0, s1 = res['span']
        print("%s: %d runs, %d clock adjustments, %d hiccups%s" % (
            name, res['runs'], res['slips'], len(res['hiccups']),
            (": " + "; ".join(res['hiccups'][:12])) if res['hiccups'] else ""), file=sys.stderr)
        print("%s: largest inserted silence %d ms, largest drop %d ms; %d ms inserted and %d ms dropped in all" % (
            name, res['insert_max'] * 1000 // RATE, res['drop_max'] * 1000 // RATE,
            res['inserted'] * 1000 // RATE, res['lost'] * 1000 // RATE), file=sys.stderr)
    faulted = []
    if not res['faults']:
        # Each fault of the ring spliced into this recording must be caught.
        runs = res['located']
        rec_of = recorded_frame(runs)
        sound_len = (res['span'][1] + runs[-1][2]) / RATE
        for fault, at_s in SPLICES:
            if at_s + 0.4 > sound_len or (fault == 'into-playing' and at_s + RING / RATE + 0.3 > sound_len):
                at_s = None
            bad = splice(rec, rec_of, fault, at_s) if at_s is not None else None
            if bad is None:
                print("%s: the recording is too short to splice in a %s block" % (name, fault), file=sys.stderr)
                faulted.append(fault + ' (not spliced)')
                continue
            got = judge(bad, ref, channels, False, False, None)
            if got['faults']:
                print("%s: spliced %s block caught: %s" % (name, fault, got['faults'][0]), file=sys.stderr)
            else:
                faulted.append(fault)
                print("%s: a %s block spliced into the recording is NOT caught" % (name, fault), file=sys.stderr)
    if args.json:
        with open(args.json, 'a') as f:
            f.write(json.dumps({'name': name, 'faults': res['faults'], 'hiccups': res['hiccups'],
                                'slips': res['slips'], 'insert_max_ms': res['insert_max'] * 1000 / RATE,
                                'drop_max_ms': res['drop_max'] * 1000 / RATE,
                                'inserted_ms': res['inserted'] * 1000 / RATE,
                                'lost_ms': res['lost'] * 1000 / RATE, 'missed': faulted,
                                'gaps': res['gaps']}) + '\n')
    if res['faults']:
        print("%s: the recording does not hold the sound in order: %s" % (name, "; ".join(res['faults'][:10])),
              file=sys.stderr)
        return 1
    if faulted:
        print("%s: the analysis misses spliced faults: %s" % (name, ", ".join(faulted)), file=sys.stderr)
        return 1
    heard = np.concatenate([rec[r0:r1] for r0, r1, _ in res['located']])
    if args.heard:
        heard.astype('<i2').tofile(args.heard)
    # Without its first and last 20 ms, where the sound may fade.
    margin = int(0.02 * RATE)
    print("%.4f %.4f" % (margin / RATE, (len(heard) - 2 * margin) / RATE))
    return 0


if __name__ == '__main__':
    sys.exit(main())
