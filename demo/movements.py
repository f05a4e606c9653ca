"""Two years of warehouse movements, simulated day by day, and the article progressives (CONART)
that follow from them."""

import datetime as dt
import heapq
import math
from collections import defaultdict

from articles import FORMATS, LINE, LINES, PIECES, SHOP_ITEMS, bottle_code, bottling_date, bulk_code
from base import BASE, START, d8, days, r2
from company import CAUSAL, CAUSALS, POSITIONS, VALUE_POSITIONS, flags
from records import LAY, make


SERIES_TYPE = {"B": "B", "F": "F", "I": "I", "C": ""}   # document kind -> TipoDocMov
# The cellar operations' series: numbered as VELMCOPS numbers its documents, the number without
# leading zeros beside the series letter.
CELLAR_SERIES = {"I"}


class Doc:
    def __init__(self, w, series, reg_date, doc_date=None):
        w.seq += 1
        self.series, self.reg, self.date = series, reg_date, doc_date or reg_date
        self.seq, self.rows, self.number = w.seq, 0, None


def is_workday(d):
    return d.weekday() < 5 and (d.month, d.day) not in (
        (1, 1), (1, 6), (4, 25), (5, 1), (6, 2), (8, 15), (11, 1), (12, 8), (12, 25), (12, 26))


def workdays(first, last):
    d, out = first, []
    while d <= last:
        if is_workday(d):
            out.append(d)
        d = days(d, 1)
    return out


MONTH_WEIGHT = {1: 0.7, 2: 0.8, 3: 1.0, 4: 1.1, 5: 1.1, 6: 1.1, 7: 0.9, 8: 0.5, 9: 1.0,
                10: 1.1, 11: 1.3, 12: 1.6}


class Sim:
    def __init__(self, w):
        self.w, self.rnd = w, w.rnd
        self.queue = []
        self.days = workdays(days(START, 1), BASE)
        self.day_weights = [MONTH_WEIGHT[d.month] for d in self.days]
        self.lot = {}                  # article -> lot of its last bottling
        self.storno_left = 12
        self.held = defaultdict(float)      # (customer, empty) -> empties still at the customer

    # -- plumbing -------------------------------------------------------------
    def at(self, date, prio, fn, *args):
        if START <= date <= BASE:
            self.w.seq += 1
            heapq.heappush(self.queue, (date, prio, self.w.seq, fn, args))

    def run(self):
        while self.queue:
            date, _, _, fn, args = heapq.heappop(self.queue)
            fn(date, *args)

    def stock(self, dep, code):
        return self.w.stock[(dep, code)]

    def move(self, doc, dep, code, causal, qty, *, price=None, party=None,
             dep_contr="", storno=False, disc1=0.0, disc2=0.0, vat=None, row=None, reg=None):
        """One movement row; refuses (returns None) an unload that the stock cannot give."""
        w = self.w
        a = w.art[code]
        qty = round(qty, 3)
        if qty <= 0:
            return None
        sign = CAUSAL[causal][2]
        if storno:
            sign = {"1": "2", "2": "1"}.get(sign, sign)
        if sign == "2":
            if self.stock(dep, code) < qty - 1e-9:
                return None
            w.stock[(dep, code)] = round(self.stock(dep, code) - qty, 3)
        elif sign == "1":
            w.stock[(dep, code)] = round(self.stock(dep, code) + qty, 3)
        if price is None:
            price = a.get("CostoStandard", 0.0)
        value = r2(qty * price * (1 - disc1 / 100) * (1 - disc2 / 100))
        if row is None:
            # the rows of a document are numbered from 000, as the host numbers them
            row = doc.rows
            doc.rows += 1
        controp = CAUSAL[causal][4]
        m = dict(CodDep=dep, ProgrMov="000000", CodArt=code, _doc=doc, _reg=reg or doc.reg,
                 DepDocOrig=dep, StornoMov="1" if storno else "0", CodCausale=causal,
                 RigaDocOrig=f"{row:03d}", Lotto=self.lot.get(code, "") if a["kind"] == "bottle" else "",
                 DepContr=dep_contr, IndClFo={"1": "1", "2": "2"}.get(controp, "3"),
                 CodClFo=int(party["code"]) if party and controp in ("1", "2") else 0,
                 AgenteMov=party["agent"] if party and controp == "1" else "",
                 ZonaMov=party["zone"] if party and controp in ("1", "2") else "",
                 DescrMov=a["DescrArt"], QtaMov=qty, Prezzo=round(price, 4),
                 Sconto1=disc1, Sconto2=disc2, ValoreMov=value,
                 CodIva=vat if vat is not None else a.get("CodIvaArt", ""),
                 ContropRicavi=a.get("ContropRicavi", "") if controp == "1" else "",
                 ValoreValuta=value, CambioValuta=1.0)
        w.seq += 1
        m["_seq"] = w.seq
        w.moves.append(m)
        return m

    def buy(self, date, dep, code, qty, supplier=None, price=None):
        """A purchase of goods from their first supplier, registered on date."""
        a = self.w.art[code]
        sup = supplier or self.w.party["%06d" % a["CodFornitore"][0]]
        doc = Doc(self.w, "F", date, days(date, -self.rnd.randint(0, 3)))
        if price is None:
            price = round(a["CostoStandard"] * self.rnd.uniform(0.97, 1.04), 4)
        return self.move(doc, dep, code, "010", qty, price=price, party=sup), doc

    def ensure(self, date, dep, code, need, lot_size):
        """Goods bought just in time: registered some days before they are needed."""
        have = self.stock(dep, code)
        if have >= need:
            return
        qty = math.ceil((need - have) * 1.25 / lot_size) * lot_size
        when = max(days(START, 1), days(date, -self.rnd.randint(4, 10)))
        while not is_workday(when) and when > days(START, 1):
            when = days(when, -1)
        self.buy(when, dep, code, qty)

    # -- the calendar ---------------------------------------------------------
    def plan(self):
        w, rnd = self.w, self.rnd
        self.at(START, 0, self.opening)
        for year in (2025, 2026):
            self.at(dt.date(year, 9, 8), 2, self.harvest, year)
            self.at(dt.date(year, 11, 20), 1, self.oil_purchase)
            for month in (1, 7):
                self.at(self.first_workday(year, month, 5), 1, self.stamps_purchase)
        for ln in LINES:
            if ln["rule"] and ln["bulk"]:
                for v in ln["vintages"]:
                    if v is not None:
                        d = bottling_date(ln, v)
                        if START < d <= BASE:
                            self.at(d, 3, self.bottling, ln["code"], v)
        for year in (2024, 2025, 2026):
            for month in range(1, 13):
                d = self.first_workday(year, month, 1)
                if month % 2 == 1:
                    self.at(self.first_workday(year, month, 2), 3, self.bottling, "RTV", None)
                    self.at(self.first_workday(year, month, 3), 3, self.bottling, "BTV", None)
                if month in (3, 9):
                    self.at(self.first_workday(year, month, 10), 3, self.bottling, "SCV", None)
                self.at(d, 4, self.transfer)
                if month in (7, 8, 12):
                    self.at(self.first_workday(year, month, 15), 4, self.transfer)
                self.at(self.first_workday(year, month, 1), 1, self.shop_restock)
        self.at(dt.date(2025, 12, 31), 9, self.inventory)
        # customers' documents
        rates = {"H": 11, "E": 9, "D": 12, "G": 12, "X": 4, "B": 3, "P": 38}
        for p in w.customers:
            n = max(1, round(rates[p["ckind"]] * 2 * rnd.uniform(0.7, 1.3)))
            for d in sorted(rnd.choices(self.days, weights=self.day_weights, k=n)):
                self.at(d, 5, self.order, p["code"])
        for d in self.days + [x for x in (days(d, 1) for d in self.days) if x.weekday() == 5]:
            if rnd.random() < (0.75 if d.month in (7, 8, 12) else 0.5):
                self.at(d, 6, self.shop_day)
        for d in rnd.sample(self.days, 48):
            self.at(d, 8, self.samples)

    def first_workday(self, year, month, day):
        d = dt.date(year, month, day)
        while not is_workday(d):
            d = days(d, 1)
        return d

    # -- events ---------------------------------------------------------------
    def opening(self, date):
        w, rnd = self.w, self.rnd
        doc = Doc(w, "I", date)
        shop_doc = Doc(w, "I", date)
        for ln in LINES:
            prod = self.production(ln)
            # bulk wine held at the start: the vintages still to bottle, or some months of a blend
            for v in ln["bulk"]:
                code = bulk_code(ln, v)
                if v is None:
                    need = prod * (9.5 / 12) * 1.2
                elif v <= 2024:
                    need = prod
                else:
                    continue
                self.move(doc, "000", code, "001", round(need))
            vintages = sorted(v for v in ln["vintages"] if v is not None)
            bottled = [v for v in vintages if bottling_date(ln, v) <= START]
            current = bottled[-1] if bottled else None
            later = [bottling_date(ln, v) for v in vintages if bottling_date(ln, v) > START]
            months = min(14, max(2, ((later[0] - START).days / 30.4) if later else 24))
            for v, fmts in sorted(ln["vintages"].items(), key=lambda kv: (kv[0] is None, kv[0] or 0)):
                for fmt in fmts.split():
                    code = bottle_code(ln, v, fmt)
                    pieces = PIECES[fmt]
                    yearly = ln["volume"] * ln["share"][fmt]
                    if v is None:
                        m = 6 if ln["code"] == "SCV" else 2.2
                        qty = yearly * m / 12
                    elif v == current:
                        qty = yearly * months / 12 * (0.55 if ln["code"] == "SCM" else 1.25)
                    elif v in bottled:
                        qty = yearly * rnd.uniform(0.01, 0.05) * (0.6 if ln["code"] == "SCM" else 1)
                    else:
                        continue
                    if v is not None:
                        self.lot[code] = "L" + bottling_date(ln, v).strftime("%y%m%d")
                    else:
                        self.lot[code] = ""
                    self.move(doc, "000", code, "001", max(pieces, round(qty / pieces) * pieces))
                    if v is None or v == current:
                        if fmt in ("0750", "1000") or ln["code"] in ("VSC",):
                            self.move(shop_doc, "001", code, "001", pieces * rnd.randint(3, 6))
        for a in w.art.values():
            if a["kind"] in ("dry", "empty") and a.get("opening"):
                self.move(doc, "000", a["CodArt"], "001", a["opening"])
        for code, qty in (("CIA0375", 1500), ("CIA0750", 6000), ("CIA1500", 400),
                          ("OLEVO0500", 240), ("OLEVO5000", 32)):
            self.move(doc, "000", code, "001", qty)
        for code, qty in (("OLEVO0500", 24), ("OLEVO5000", 4)):
            self.move(shop_doc, "001", code, "001", qty)
        for item in SHOP_ITEMS:
            self.move(shop_doc, "001", item[0], "001", rnd.randint(12, 48))

    @staticmethod
    def production(ln):
        return ln["volume"] * ln["litres_per_bottle"] * 1.04 + ln.get("bulk_sales", 0)

    def harvest(self, date, year):
        """Each wine's grapes come in on two or three days; the new wine is loaded the same day."""
        rnd = self.rnd
        for i, ln in enumerate(LINES):
            if not ln["bulk"]:
                continue
            litres = self.production(ln)
            yield_ = 0.35 if ln["code"] == "VSC" else 0.70
            first = dt.date(year, 9, 22 if ln["colour"] == "ROSSO" else 8) + dt.timedelta(days=i % 5)
            n = rnd.randint(2, 3)
            for k in range(n):
                d = days(first, 4 * k)
                while not is_workday(d):
                    d = days(d, 1)
                kg = round(litres / yield_ / n / 10) * 10
                self.at(d, 2, self.harvest_day, ln["code"], year, kg, yield_, i + k, k == 0)

    def harvest_day(self, date, line_code, year, kg, yield_, turn, first):
        w = self.w
        ln = LINE[line_code]
        target = bulk_code(ln, None if None in ln["bulk"] else year)
        grapes = [(ln["grape"], kg)]
        if line_code in ("RCV", "RTV") and first:
            grapes = [(ln["grape"], round(kg * 0.9 / 10) * 10), ("UVACOLORI", round(kg * 0.1 / 10) * 10)]
        growers = w.suppliers["uve"]
        doc = Doc(w, "I", date)
        for grape, q in grapes:
            own = round(q * 0.7 / 10) * 10
            self.move(doc, "000", grape, "020", own)
            price = {"UVASANGIO": 0.80, "UVAMALVAS": 0.90}.get(grape, 0.65)
            self.buy(date, "000", grape, q - own, supplier=growers[turn % len(growers)], price=price)
        for grape, q in grapes:
            self.move(doc, "000", grape, "210", q)
        self.move(doc, "000", target, "220", round(sum(q for _, q in grapes) * yield_))

    def bottling(self, date, line_code, vintage):
        w = self.w
        ln = LINE[line_code]
        bulk = bulk_code(ln, vintage)
        have = self.stock("000", bulk)
        if None in ln["bulk"]:
            runs = {"RTV": 6, "BTV": 6, "SCV": 2}.get(line_code, 1)
            litres = min(have, ln["volume"] * ln["litres_per_bottle"] / runs * 1.05)
        else:
            litres = have
        litres *= 0.995                       # what the bottling loses
        plan = []
        for fmt, share in ln["share"].items():
            code = bottle_code(ln, vintage, fmt)
            if code not in w.art:
                continue
            cap, pieces = FORMATS[fmt][0], PIECES[fmt]
            n = int(litres * share / cap / pieces) * pieces
            if n > 0:
                plan.append((code, fmt, n))
        if not plan:
            return
        used = sum(n * FORMATS[fmt][0] for _, fmt, n in plan)
        loss = round(min(have - used, used * 0.005), 1)
        # materials of each bottle
        need = defaultdict(float)
        for code, fmt, n in plan:
            for mat, per in self.materials(ln, fmt):
                need[mat] += n * per
        for mat, q in need.items():
            lot_size = 1 if mat == "FILMEST" else 500
            self.ensure(date, "000", mat, math.ceil(q), lot_size)
        doc = Doc(w, "I", date)
        lot = "L" + date.strftime("%y%m%d")
        self.move(doc, "000", bulk, "240", round(used, 3))
        if loss > 0:
            self.move(doc, "000", bulk, "250", loss)
        for code, fmt, n in plan:
            self.lot[code] = lot
            self.move(doc, "000", code, "245", n)
        for mat, q in need.items():
            self.move(doc, "000", mat, "241", math.ceil(q))

    @staticmethod
    def materials(ln, fmt):
        spum = ln["code"] in ("SCV", "SCM")
        if fmt == "1000":
            glass = "BOTLIT1000"
        elif ln["code"] == "VSC":
            glass = "BOTVSC0375"
        elif spum:
            glass = "BOTSPU" + fmt
        elif ln["colour"] in ("BIANCO", "ROSATO") and fmt == "0750":
            glass = "BOTREN0750"
        else:
            glass = "BOTBOR" + fmt
        out = [(glass, 1), ("ETI" + ln["code"], 1), ("CET" + ln["code"], 1)]
        if spum:
            out += [("TAPFUNGO", 1), ("GABBIETTA", 1), ("CAPSTAGNO", 1)]
        elif fmt == "1000":
            out += [("TAPVITE28", 1)]
        else:
            out += [("TAPSUG4924" if ln["tipo"] in ("DOC", "DOCG") else "TAPTEC4424", 1), ("CAPPVC", 1)]
        if fmt != "1000":
            carton = {"0375": "CART12", "0750": "CART6SPU" if spum else "CART6", "1500": "CART3M"}[fmt]
            out.append((carton, 1 / PIECES[fmt]))
        out.append(("FILMEST", 1 / 600))
        return out

    # which bottles a customer gets: the oldest vintage in stock, library vintages
    # (more than a year older than the newest in stock) only for wine shops
    def pick(self, dep, line_code, fmt, library):
        ln = LINE[line_code]
        codes = [bottle_code(ln, v, fmt) for v in sorted(ln["vintages"], key=lambda v: v or 0)
                 if fmt in ln["vintages"][v].split()]
        codes = [c for c in codes if self.stock(dep, c) > 0]
        if not codes:
            return None
        if not library:
            newest = self.w.art[codes[-1]]["vintage"]
            if newest is not None:
                codes = [c for c in codes if self.w.art[c]["vintage"] >= newest - 1]
        return codes[0]

    ASSORTMENT = {
        "H": {"RCV": 5, "SLB": 4, "BCV": 4, "VLS": 3, "RAU": 2, "TFC": 2, "SCV": 2, "RPL": 1,
              "MCS": 1, "OIL": 0.5},
        "E": {"RPL": 4, "RCV": 4, "MCS": 3, "VSC": 2, "SCM": 1, "BCV": 2, "VLS": 2, "SLB": 1,
              "SCV": 2, "OIL": 1},
        "D": {"RCV": 5, "SLB": 5, "BCV": 4, "VLS": 3, "TFC": 3, "RAU": 3, "SCV": 3, "MCS": 2,
              "RTV": 3, "BTV": 3},
        "G": {"SLB": 5, "TFC": 4, "RAU": 3, "RTV": 4, "BTV": 4},
        "X": {"RCV": 5, "RPL": 3, "SLB": 4, "MCS": 2, "BCV": 3, "VLS": 2, "SCV": 2, "VSC": 1},
    }
    ROWS = {"H": (2, 4), "E": (3, 6), "D": (3, 6), "G": (2, 4), "X": (3, 7)}
    CARTONS = {"H": (1, 4), "E": (1, 3), "D": (5, 30), "G": (20, 60), "X": (20, 100)}

    def order(self, date, pcode):
        w, rnd = self.w, self.rnd
        p = w.party[pcode]
        kind = p["ckind"]
        doc = Doc(w, "B", date)
        listino = "0" + p["listino"]
        vat = p["exempt"] or None
        rows = []
        if kind == "P":            # bulk wine in demijohns, sold at the cellar
            code = rnd.choice(["RTVSF", "RTVSF", "BTVSF"])
            rows.append((code, 54 * rnd.randint(1, 3), "VUO003", 54))
        elif kind == "B":
            code = rnd.choice(["RTVSF", "BTVSF"])
            hundreds = rnd.randint(10, 30) if "F" not in p["kinds"] else rnd.randint(5, 15)
            rows.append((code, 100 * hundreds, None, 0))
        else:
            mix = dict(self.ASSORTMENT[kind])
            if kind == "H" and p["name"].startswith(("Trattoria", "Osteria", "Pizzeria")):
                mix.update({"RTV": 3, "BTV": 2})
            lo, hi = self.ROWS[kind]
            lines = rnd.sample(list(mix), k=min(len(mix), rnd.randint(lo, hi)))
            for line_code in lines:
                if line_code == "OIL":
                    rows.append(("OLEVO0500", 12 * rnd.randint(1, 2), None, 0))
                    continue
                ln = LINE[line_code]
                fmts = list(ln["share"])
                fmt = rnd.choices(fmts, weights=[ln["share"][f] for f in fmts])[0]
                code = self.pick("000", line_code, fmt, kind == "E")
                if code is None:
                    continue
                lo, hi = self.CARTONS[kind]
                rows.append((code, PIECES[fmt] * rnd.randint(lo, hi), None, 0))
            if p["name"].startswith("Pizzeria") and rnd.random() < 0.6:
                rows.append(("RTVSF", 20 * rnd.randint(2, 5), "VUO004", 20))
        bottles = 0
        empties = defaultdict(float)
        last = None
        for code, qty, empty, per in rows:
            qty = min(qty, self.stock("000", code))
            if w.art[code]["kind"] == "bottle":
                qty -= qty % PIECES[w.art[code]["fmt"]] if qty >= PIECES[w.art[code]["fmt"]] else 0
            if qty <= 0 or ("000", code, listino) not in w.prices and ("000", code, "01") not in w.prices:
                continue
            price = w.prices.get(("000", code, listino), w.prices.get(("000", code, "01")))
            m = self.move(doc, "000", code, "050", qty, price=price, party=p,
                          disc1=p["disc1"], disc2=p["disc2"], vat=vat)
            if not m:
                continue
            last = (code, qty, price)
            a = w.art[code]
            if a.get("CodVuoto"):
                empties[a["CodVuoto"]] += qty
                empties[a["CodContenitore"]] += math.ceil(qty / PIECES[a["fmt"]])
            if empty:
                empties[empty] += math.ceil(qty / per)
            if a["kind"] == "bottle":
                bottles += qty
            if rnd.random() < 0.012:
                self.at(days(date, rnd.randint(5, 25)), 7, self.customer_return, pcode, code,
                        max(1, min(qty, rnd.randint(1, 6))), price)
        if kind in ("D", "G") and bottles >= 300:
            empties["VUO005"] += math.ceil(bottles / 600)
        for code, qty in empties.items():
            self.ensure(date, "000", code, qty, 50 if code in ("VUO001",) else 10)
            self.move(doc, "000", code, "100", qty, price=0.0, party=p)
            if not self.held[(pcode, code)]:
                self.at(days(date, rnd.randint(14, 45)), 7, self.empties_back, pcode, code)
            self.held[(pcode, code)] += qty
        if last and self.storno_left and rnd.random() < 0.03:
            # a row typed twice by mistake and reversed a few days later
            code, qty, price = last
            m = self.move(doc, "000", code, "050", qty, price=price, party=p,
                          disc1=p["disc1"], disc2=p["disc2"], vat=vat)
            if m:
                self.storno_left -= 1
                self.at(days(date, rnd.randint(1, 4)), 5, self.reverse, m)

    def reverse(self, date, m):
        doc = m["_doc"]
        p = self.w.party["%06d" % m["CodClFo"]]
        self.move(doc, m["CodDep"], m["CodArt"], m["CodCausale"], m["QtaMov"], price=m["Prezzo"],
                  party=p, storno=True, disc1=m["Sconto1"], disc2=m["Sconto2"], vat=m["CodIva"],
                  row=int(m["RigaDocOrig"]), reg=date)

    def customer_return(self, date, pcode, code, qty, price):
        p = self.w.party[pcode]
        doc = Doc(self.w, "B", date)
        self.move(doc, "000", code, "052", qty, price=price, party=p, disc1=p["disc1"],
                  disc2=p["disc2"], vat=p["exempt"] or None)

    def empties_back(self, date, pcode, code):
        """The customer gives back what he holds; some bottles and pallets never come back."""
        held = self.held[(pcode, code)]
        ratio = 1.0 if code in ("VUO002", "VUO003", "VUO004") else self.rnd.uniform(0.85, 1.0)
        qty = math.floor(held * ratio)
        self.held[(pcode, code)] = 0
        if qty > 0:
            doc = Doc(self.w, "B", date)
            self.move(doc, "000", code, "101", qty, price=0.0, party=self.w.party[pcode])

    SHOP_WINES = [("RCV", "0750"), ("RCV", "1500"), ("RPL", "0750"), ("SLB", "0750"),
                  ("MCS", "0750"), ("BCV", "0750"), ("BCV", "0375"), ("VLS", "0750"),
                  ("TFC", "0750"), ("RAU", "0750"), ("SCV", "0750"), ("VSC", "0375"),
                  ("RTV", "1000"), ("BTV", "1000"), ("SCM", "0750")]

    def transfer(self, date):
        w = self.w
        doc = Doc(w, "B", date)
        wanted = []
        for line_code, fmt in self.SHOP_WINES:
            code = self.pick("000", line_code, fmt, False)
            if code:
                wanted.append((code, 36 if fmt in ("0750", "1000") else 12))
        wanted += [("OLEVO0500", 24), ("OLEVO5000", 4)]
        for code, target in wanted:
            qty = target - self.stock("001", code)
            if qty < 6:
                continue
            qty = min(qty, self.stock("000", code))
            if qty <= 0:
                continue
            doc.rows += 1
            if self.move(doc, "000", code, "070", qty, dep_contr="001", row=doc.rows):
                self.move(doc, "001", code, "071", qty, dep_contr="000", row=doc.rows)

    def shop_restock(self, date):
        for item in SHOP_ITEMS:
            if self.stock("001", item[0]) < 8:
                self.buy(date, "001", item[0], 12 * self.rnd.randint(2, 4))

    def shop_day(self, date):
        w, rnd = self.w, self.rnd
        doc = Doc(w, "C", date)
        counter = w.party["000001"]
        for _ in range(rnd.randint(1, 3)):
            r = rnd.random()
            if r < 0.7:
                line_code, fmt = rnd.choice(self.SHOP_WINES)
                code = self.pick("001", line_code, fmt, True)
                qty = rnd.choice([1, 1, 2, 2, 3, 6])
            elif r < 0.85:
                code, qty = rnd.choice(["OLEVO0500", "OLEVO0500", "OLEVO5000"]), rnd.randint(1, 2)
            else:
                code, qty = rnd.choice(SHOP_ITEMS)[0], rnd.randint(1, 2)
            if not code or self.stock("001", code) <= 0:
                continue
            qty = min(qty, self.stock("001", code))
            self.move(doc, "001", code, "051", qty, price=w.prices[("001", code, "03")],
                      party=counter)

    def samples(self, date):
        line_code, fmt = self.rnd.choice(self.SHOP_WINES[:12])
        code = self.pick("000", line_code, fmt, False)
        if code:
            self.move(Doc(self.w, "I", date), "000", code, "060", self.rnd.randint(1, 6))

    def stamps_purchase(self, date):
        sup = self.w.suppliers["contrassegni"][0]
        doc = Doc(self.w, "F", date, days(date, -2))
        for code, lo, hi in (("CIA0375", 300, 600), ("CIA0750", 1500, 3000), ("CIA1500", 100, 200)):
            self.move(doc, "000", code, "010", 100 * round(self.rnd.randint(lo, hi) / 100),
                      price=0.02, party=sup)

    def oil_purchase(self, date):
        sup = self.w.suppliers["olio"][0]
        doc = Doc(self.w, "F", date, days(date, -1))
        for code, qty in (("OLEVO0500", 600), ("OLEVO5000", 80)):
            self.move(doc, "000", code, "010", qty, price=self.w.art[code]["CostoStandard"], party=sup)

    def inventory(self, date):
        w, rnd = self.w, self.rnd
        doc = Doc(w, "I", date)
        pool = sorted(c for (dep, c), q in w.stock.items() if dep == "000" and q > 12
                      and w.art[c]["kind"] in ("bottle", "dry"))
        for code in rnd.sample(pool, 14):
            if rnd.random() < 0.7:
                self.move(doc, "000", code, "081", rnd.randint(1, 6))
            else:
                self.move(doc, "000", code, "080", rnd.randint(1, 3))
        # corks found faulty at the count go back to their supplier
        m, _ = self.buy(days(date, -20), "000", "TAPSUG4924", 2000)
        sup = w.party["%06d" % m["CodClFo"]]
        self.move(Doc(w, "F", date), "000", "TAPSUG4924", "011", 150, price=m["Prezzo"], party=sup)


# ---------------------------------------------------------------------------
# The movements as records, and the progressives they give
# ---------------------------------------------------------------------------
# A reversal counts on the other side, where the movement clean-up takes it back from: a reversed
# load is an unload (positions 3-6 answer 7-10); a position without an opposite loses the amount.
OPPOSITE = {3: 7, 4: 8, 5: 9, 6: 10, 7: 3, 8: 4, 9: 5, 10: 6}


def conart_of(moves, flags_of):
    """Article progressives per deposit as the movements give them: each causal adds the
    quantity (or value) to the progressives it flags; a reversal adds it to the opposite
    progressive, or takes it away where there is none."""
    out = {}
    for m in moves:
        key = (m["CodDep"], m["CodArt"])
        c = out.setdefault(key, defaultdict(float))
        flag = flags_of[m["CodCausale"]]
        storno = m["StornoMov"] == "1"
        for pos, field in POSITIONS.items():
            if flag[pos - 1] != "1":
                continue
            amount = m.get("ValoreMov", 0.0) if pos in VALUE_POSITIONS else m["QtaMov"]
            if not storno:
                c[field] += amount
            elif pos in OPPOSITE:
                c[POSITIONS[OPPOSITE[pos]]] += amount
            else:
                c[field] -= amount
        if flag[6] == "1" and not storno:
            c["DataUltVendita"] = max(c["DataUltVendita"], int(m["DataReg"]))
    return out


def movement_records(w, files):
    """The movements, their documents numbered per series and year and their rows in date order;
    the movement counter; the article progressives (CONART) that follow from them."""
    moved = sorted(w.moves, key=lambda m: (m["_reg"], m["_seq"]))
    docs = sorted({id(m["_doc"]): m["_doc"] for m in moved}.values(), key=lambda d: (d.reg, d.seq))
    counters = defaultdict(int)
    for d in docs:
        counters[(d.series, d.reg.year)] += 1
        d.number = counters[(d.series, d.reg.year)]
    for n, m in enumerate(moved, 1):
        d = m["_doc"]
        rec = {k: v for k, v in m.items() if not k.startswith("_")}
        rec.update(DataReg=d8(m["_reg"]), DataDocMov=d8(d.date), TipoDocMov=SERIES_TYPE[d.series],
                   NumDoc=str(d.number) if d.series in CELLAR_SERIES else f"{d.number:06d}",
                   RigaMov=f"{n:05d}", DataDocOrig=d8(d.date),
                   TipoDocOrig=d.series, NumDocOrig=f"{d.number:06d}", SerieDocOrig="",
                   DataDocOrig2=d8(d.date), FlagRegistri="", CodValuta="")
        files["movmag"].append(make("RecMovmag", rec))

    # Offset 120 of the company parameters is the movement library's counter, the last RigaMov given;
    # the fiscal-year start is at offset 168.
    files["tabazi"].append(make("RecParAzienda", dict(CodTabella="PAZ", CodiceTab="", InizioEsercizio=len(moved)),
                       {168: 20260101}))
    progressives = conart_of(files["movmag"], {c[0]: flags(c[3]) for c in CAUSALS})
    for (dep, code), c in sorted(progressives.items()):
        a = w.art[code]
        fields = dict(CodDep=dep, CodArt=code, ChiaveAgg="000000")
        for f in LAY["RecConart"].fields:
            if f.name in c:
                fields[f.name] = int(c[f.name]) if f.kind == "L" else round(c[f.name], 3)
        if a["kind"] == "dry" and dep == "000":
            fields.update(ScortaMinima=int(a["opening"] * 0.2), ScortaMassima=int(a["opening"] * 1.5),
                          LottoRiordino=int(a["opening"] * 0.5))
        files["conart"].append(make("RecConart", fields))

    return progressives
