"""What every part of the demo company shares: the fixed seed and dates its records count from,
small conversions, the world the builders fill, and the fault a check stops on."""

import datetime as dt
import random
from collections import defaultdict
from pathlib import Path


BASE = dt.date(2026, 12, 1)          # last day of the movements
START = dt.date(2024, 12, 1)         # opening stock; movements follow it
SEED = 20261201
DATA = Path(__file__).resolve().parent / "data"


def d8(d):
    return d.strftime("%Y%m%d")


def days(d, n):
    return d + dt.timedelta(days=n)


def r2(x):
    return round(x + 0.0, 2)


def piva(body10):
    """Italian VAT number: ten digits and the check digit."""
    s = 0
    for i, ch in enumerate(body10):
        n = int(ch)
        if i % 2:
            n *= 2
            n = n - 9 if n > 9 else n
        s += n
    return body10 + str((10 - s % 10) % 10)


def ean13(body12):
    s = sum(int(c) * (3 if i % 2 else 1) for i, c in enumerate(body12))
    return body12 + str((10 - s % 10) % 10)


# ---------------------------------------------------------------------------
# The world: articles, parties, prices
# ---------------------------------------------------------------------------
class World:
    def __init__(self):
        self.rnd = random.Random(SEED)
        self.art = {}          # code -> article dict (named ANGART fields + working data)
        self.parties = []      # dicts: code, name, kinds ("C", "F"), ...
        self.prices = {}       # (deposit, article, list) -> price
        self.codes = []        # additional codes: (code, kind, party, article)
        self.moves = []        # movements: RecMovmag fields, "_doc", "_reg", "_seq"
        self.stock = defaultdict(float)      # (deposit, article) -> quantity
        self.seq = 0                         # creation order of documents, movements, events

    # -- articles -----------------------------------------------------------
    def add_art(self, code, descr, descr2="", **kw):
        assert code not in self.art, code
        a = dict(CodArt=code, DescrArt=descr, DescrArt2=descr2)
        a.update(kw)
        self.art[code] = a
        return a


class Fault(Exception):
    pass


def expect(cond, msg):
    if not cond:
        raise Fault(msg)
