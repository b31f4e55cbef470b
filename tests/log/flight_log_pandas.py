"""Loads the flight logs of the sample files with pandas.read_csv, without options.

Usage: flight_log_pandas.py <datmend program> <examples directory>

Converts the samples with "-l" in a scratch directory, then checks that every column has
the type a reader expects (numbers are numbers), the values of one row, and every flight's
figures against the same figures computed by pandas from that flight's own CSV file.
Without pandas it says so and how to install it, and exits 77 (skipped); in CI (CI set) it
fails instead.
"""
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import pandas
except ImportError:
    missing = f"pandas is not installed for {sys.executable} (Debian: apt-get install python3-pandas)"
    if os.environ.get("CI"):
        print("FAILED: " + missing)
        sys.exit(1)
    print("flight_log_loads_in_pandas skipped: " + missing)
    sys.exit(77)

TEXT = ["file", "aircraft", "date", "start", "utc_offset", "start_utc", "oat_unit",
        "EGT_max_at", "CHT_max_at"]
WHOLE = ["model", "flight", "duration_s", "interval_s", "rows", "EGT_max", "CHT_max",
         "DIF_max", "OIL_min", "OIL_max", "OAT_min", "OAT_max", "RPM_max", "marks",
         "na_fields"]
TENTHS = ["BAT_min", "BAT_max", "FF_max", "fuel_used", "MAP_max"]
# The twin names these columns with an "L" or "R" for the engine.
PER_ENGINE = [f"E{n}" for n in range(1, 10)] + [f"C{n}" for n in range(1, 10)] + [
    "T1", "T2", "OIL", "DIF", "CLD", "CDT", "IAT", "FF", "USD"]


def check(condition, message):
    if not condition:
        print("FAILED: " + message)
        sys.exit(1)


def check_dtypes(log, name):
    check(list(log.columns) == TEXT[:2] + ["model", "flight"] + TEXT[2:6] +
          ["duration_s", "interval_s", "rows", "oat_unit", "EGT_max", "EGT_max_at",
           "CHT_max", "CHT_max_at", "DIF_max", "OIL_min", "OIL_max", "OAT_min", "OAT_max",
           "BAT_min", "BAT_max", "FF_max", "fuel_used", "RPM_max", "MAP_max", "marks",
           "na_fields", "CHT_spread_max", "CHT_over_s", "OIL_over_s", "CHT_cool_max",
           "CHT_cool_at", "sweeps", "gami_spread", "probes"], name + ": columns " + str(list(log.columns)))
    for column in TEXT:
        check(log[column].dtype == object, f"{name}: {column} is {log[column].dtype}")
    for column in WHOLE:
        check(log[column].dtype == "int64", f"{name}: {column} is {log[column].dtype}")
    for column in TENTHS:
        check(log[column].dtype.kind in "if", f"{name}: {column} is {log[column].dtype}")


def peak(data, columns):
    """The highest value and the leftmost column of its earliest row."""
    values = data[columns]
    top = values.max().max()
    for _, row in values.iterrows():
        for column in columns:
            if row[column] == top:
                return top, column
    return None, None


def check_figures(directory, flight):
    """Figures of the log row against the flight's CSV file, read with pandas."""
    name = f"F{flight['flight']:05d}-MEND.CSV"
    data = pandas.read_csv(os.path.join(directory, name), skiprows=6)
    where = f"flight {flight['flight']}"
    check(len(data) == flight["rows"], where + ": rows")
    twin = flight["model"] == 760
    strip = lambda c: c[1:] if twin and c[0] in "LR" and c[1:] in PER_ENGINE else c
    egt = [c for c in data.columns if strip(c) in [f"E{n}" for n in range(1, 10)]]
    cht = [c for c in data.columns if strip(c) in [f"C{n}" for n in range(1, 10)]]
    check(peak(data, egt) == (flight["EGT_max"], flight["EGT_max_at"]), where + ": EGT")
    check(peak(data, cht) == (flight["CHT_max"], flight["CHT_max_at"]), where + ": CHT")
    by_name = lambda n: [c for c in data.columns if strip(c) == n]
    dif = data[by_name("DIF")]
    check(dif[dif != -32768].max().max() == flight["DIF_max"], where + ": DIF")
    for figure, column, how in [("OIL_min", "OIL", "min"), ("OIL_max", "OIL", "max"),
                                ("OAT_min", "OAT", "min"), ("OAT_max", "OAT", "max"),
                                ("BAT_min", "BAT", "min"), ("BAT_max", "BAT", "max"),
                                ("FF_max", "FF", "max"), ("RPM_max", "RPM", "max"),
                                ("MAP_max", "MAP", "max")]:
        values = data[by_name(column)]
        got = values.min().min() if how == "min" else values.max().max()
        check(abs(got - flight[figure]) < 1e-9, f"{where}: {figure} {got} {flight[figure]}")
    used = sum(data[c].dropna().iloc[-1] - data[c].dropna().iloc[0] for c in by_name("USD"))
    check(abs(used - flight["fuel_used"]) < 1e-9, f"{where}: fuel_used {used}")
    check((data["MARK"] == "S").sum() == flight["marks"], where + ": marks")
    fields = data.drop(columns=["TIME", "MARK"])
    fields = fields.loc[:, ~fields.columns.str.startswith("Unnamed")]
    check(fields.isna().sum().sum() == flight["na_fields"], where + ": na_fields")
    check_health(data, flight, where, by_name, cht, twin)


def same(got, logged):
    """A figure and the log's: both empty, or equal."""
    if pandas.isna(logged):
        return got is None
    return got is not None and abs(got - logged) < 1e-9


def check_health(data, flight, where, by_name, cht, twin):
    """The engine-health figures, worked out again from the CSV rows."""
    engines = [[c for c in cht if c.startswith(side)] for side in "LR"] if twin else [cht]
    spreads = [data[columns].max(axis=1) - data[columns].min(axis=1)
               for columns in engines if len(columns) > 0]
    counted = [s[data[columns].notna().sum(axis=1) >= 2] for s, columns in zip(spreads, engines)]
    spread = max((s.max() for s in counted if len(s) > 0), default=None)
    check(same(spread, flight["CHT_spread_max"]), f"{where}: CHT_spread_max {spread}")
    interval = flight["interval_s"]
    over = (data[cht] >= 400).any(axis=1).sum() * interval if cht else None
    check(same(over, flight["CHT_over_s"]), f"{where}: CHT_over_s {over}")
    oil = by_name("OIL")
    oil_over = (data[oil] >= 245).any(axis=1).sum() * interval if oil else None
    check(same(oil_over, flight["OIL_over_s"]), f"{where}: OIL_over_s {oil_over}")
    # Cooling: windows of n rows, n = max(1, 60 / interval rounded half up).
    n = max(1, (120 + interval) // (2 * interval))
    best, best_at, best_row = None, None, None
    for column in cht:
        values = data[column]
        for r in range(n, len(values)):
            if pandas.isna(values.iloc[r - n]) or pandas.isna(values.iloc[r]):
                continue
            drop = values.iloc[r - n] - values.iloc[r]
            # Tenths, rounded half away from zero, in whole numbers only.
            numerator, denominator = abs(drop) * 600, n * interval
            tenths = (numerator + denominator // 2) // denominator * (1 if drop >= 0 else -1)
            if (best is None or tenths > best or
                    (tenths == best and (r, cht.index(column)) < (best_row, cht.index(best_at)))):
                best, best_at, best_row = tenths, column, r
    check(same(None if best is None else best / 10, flight["CHT_cool_max"]),
          f"{where}: CHT_cool_max {best}")
    if best is not None:
        check(flight["CHT_cool_at"] == best_at, f"{where}: CHT_cool_at {best_at}")


def main():
    program, examples = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as directory:
        for sample in ["single.DAT", "twin.DAT"]:
            shutil.copy(os.path.join(examples, sample), directory)
        environment = dict(os.environ, TZ="America/New_York")
        subprocess.run([program, "-l", "single.DAT", "-l", "twin.DAT"], cwd=directory,
                       env=environment, check=True, stdout=subprocess.DEVNULL)
        single = pandas.read_csv(os.path.join(directory, "single-FLIGHTS.CSV"))
        twin = pandas.read_csv(os.path.join(directory, "twin-FLIGHTS.CSV"))
        check_dtypes(single, "single")
        check_dtypes(twin, "twin")
        check(len(single) == 3 and len(twin) == 2, "flights per log")

        row = twin.iloc[1]
        expected = {"file": "twin.DAT", "aircraft": "N76TW", "model": 760, "flight": 42,
                    "date": "2026-05-12", "start": "11:00:00", "utc_offset": "-04:00",
                    "start_utc": "2026-05-12T15:00:00Z", "duration_s": 894, "interval_s": 6,
                    "rows": 150, "oat_unit": "F"}
        for column, value in expected.items():
            check(row[column] == value, f"twin row 2: {column} is {row[column]!r}")

        for log in (single, twin):
            for _, flight in log.iterrows():
                check_figures(directory, flight)

        # The aircraft's histories over two downloads of the single-engine sample (each flight
        # once, from the later file) and the twin's, with the log's columns.
        shutil.copy(os.path.join(directory, "single.DAT"), os.path.join(directory, "single2.DAT"))
        subprocess.run([program, "-a", "single.DAT", "single2.DAT", "twin.DAT"], cwd=directory,
                       env=environment, check=True, stdout=subprocess.DEVNULL)
        for name, log, file in [("N530TX", single, "single2.DAT"), ("N76TW", twin, "twin.DAT")]:
            history = pandas.read_csv(os.path.join(directory, name + "-HISTORY.CSV"))
            check_dtypes(history, name)
            check(list(history["file"]) == [file] * len(log), name + ": each flight once")
            check(history.drop(columns="file").equals(log.drop(columns="file")), name + ": rows")
    print("flight logs and histories load with pandas: 5 flights checked")


if __name__ == "__main__":
    main()
