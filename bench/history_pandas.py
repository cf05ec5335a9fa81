#!/usr/bin/python3
"""morvel-history's weekly table, as a pandas user would write it.

    /usr/bin/python3 bench/history_pandas.py BILL.csv BOND.csv FUNDS.csv > table.csv

The bench's peer for reading three rate series: it does the same job as the
command (each series' mean over the 13 weeks to every Friday, both models on
the three averages, the table as CSV) with the usual tools, pandas' C reader
and numpy's whole-column arithmetic. It rounds in binary floating point rather
than as the calculator does, so a figure may differ from the command's in its
last digit; the bench checks that the two tables have the same weeks and
figures within that.

Dates are turned into day numbers by hand, with whole-column integer
arithmetic: the bench's longest series run from the year 1, before the first
date pandas' own timestamps can hold (1677).
"""

import sys

import numpy as np
import pandas as pd

WEEKS_AVERAGED = 13
# Model B: -2.17 - 0.76 spread + 0.35 funds; model A: 0.28 - 0.74 spread.
MODEL_B = (-2.17, 0.76, 0.35)
MODEL_A = (0.28, 0.74)
# Abramowitz and Stegun 26.2.19, the normal distribution function the
# calculator uses.
D = (0.049867347, 0.0211410061, 0.0032776263, 0.0000380036, 0.0000488906, 0.000005383)


def day_numbers(dates):
    """Days since 1970-01-01 of ISO dates (an array of 10-byte strings)."""
    digits = np.frombuffer(dates.astype("S10").tobytes(), dtype=np.uint8).reshape(-1, 10)
    digits = digits.astype(np.int64) - ord("0")
    year = digits[:, 0] * 1000 + digits[:, 1] * 100 + digits[:, 2] * 10 + digits[:, 3]
    month = digits[:, 5] * 10 + digits[:, 6]
    day = digits[:, 8] * 10 + digits[:, 9]
    year = year - (month <= 2)
    era = year // 400
    year_of_era = year - era * 400
    day_of_year = (153 * np.where(month > 2, month - 3, month + 9) + 2) // 5 + day - 1
    day_of_era = year_of_era * 365 + year_of_era // 4 - year_of_era // 100 + day_of_year
    return era * 146097 + day_of_era - 719468


def weekly_totals(path):
    """The sum and the count of a series' observations in each week (Saturday
    to Friday, numbered so that its Friday is 7 * week + 1)."""
    frame = pd.read_csv(path, header=0, names=["date", "value"], dtype={"date": str},
                        na_values=["."], usecols=[0, 1])
    frame = frame.dropna(subset=["value"])
    week = (day_numbers(frame["date"].to_numpy()) + 5) // 7
    grouped = frame["value"].groupby(week)
    return pd.DataFrame({"sum": grouped.sum(), "count": grouped.count()})


def normal_cdf(z):
    x = np.abs(z)
    t = ((((((D[5] * x + D[4]) * x + D[3]) * x + D[2]) * x + D[1]) * x + D[0]) * x + 1.0)
    q = 0.5 / t**16
    return np.where(z >= 0, 1.0 - q, q)


def main(paths):
    series = [weekly_totals(path) for path in paths]
    first = max(totals.index.min() + WEEKS_AVERAGED - 1 for totals in series)
    last = min(totals.index.max() for totals in series)
    weeks = pd.RangeIndex(first - WEEKS_AVERAGED + 1, last + 1)
    averages = []
    for totals in series:
        window = totals.reindex(weeks, fill_value=0).rolling(WEEKS_AVERAGED).sum()
        averages.append((window["sum"] / window["count"]).round(4))
    table = pd.DataFrame({"bill": averages[0], "bond": averages[1], "funds": averages[2]})
    table = table.loc[first:].dropna()

    spread = table["bond"] - table["bill"]
    table["model_a"] = (100 * normal_cdf(MODEL_A[0] - MODEL_A[1] * spread)).round(2)
    table["model_b"] = (100 * normal_cdf(MODEL_B[0] - MODEL_B[1] * spread +
                                         MODEL_B[2] * table["funds"])).round(2)

    # The averages have four decimals, the probabilities two. Formatting whole
    # columns with numpy is several times faster than to_csv's float_format,
    # which formats value by value in Python.
    for column, form in (("bill", "%.4f"), ("bond", "%.4f"), ("funds", "%.4f"),
                         ("model_a", "%.2f"), ("model_b", "%.2f")):
        table[column] = np.char.mod(form, table[column].to_numpy())
    table.index = pd.Index(iso_dates(table.index.to_numpy() * 7 + 1), name="date")
    table.to_csv(sys.stdout)


def iso_dates(days):
    """Day numbers as YYYY-MM-DD strings (the inverse of day_numbers)."""
    days = days.astype(np.int64) + 719468
    era = days // 146097
    day_of_era = days - era * 146097
    year_of_era = (day_of_era - day_of_era // 1460 + day_of_era // 36524 -
                   day_of_era // 146096) // 365
    day_of_year = day_of_era - (365 * year_of_era + year_of_era // 4 - year_of_era // 100)
    month_from_march = (5 * day_of_year + 2) // 153
    day = day_of_year - (153 * month_from_march + 2) // 5 + 1
    month = np.where(month_from_march < 10, month_from_march + 3, month_from_march - 9)
    year = year_of_era + era * 400 + (month <= 2)
    text = np.full((len(days), 10), ord("-"), dtype=np.uint8)
    places = {0: (year, 1000), 1: (year, 100), 2: (year, 10), 3: (year, 1), 5: (month, 10),
              6: (month, 1), 8: (day, 10), 9: (day, 1)}
    for column, (number, place) in places.items():
        text[:, column] = ord("0") + number // place % 10
    return text.view("S10").ravel().astype(str)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: history_pandas.py BILL.csv BOND.csv FUNDS.csv")
    main(sys.argv[1:])
