#!/usr/bin/env python3
"""Generate a synthetic year (2012) of Unedited Hourly Local Climatological
Data (LCD) monthly ASCII files for one made-up but plausible station.

Output: examples/lcd/LCD_14933_201201.txt ... LCD_14933_201212.txt

Every line ends in CR LF.  Each file holds four header lines, a column
heading, one observation line per hour of every day of the month, a caption
line and, as its last 24 lines, the hourly summary (hours 1..24, 13 values
each).  The summary means are computed from the body observations, so the two
agree.

Python 3 standard library only; deterministic (fixed seed, no network).
Run:  python3 examples/make_example.py
"""

import calendar
import math
import os
import random

SEED = 20120101
YEAR = 2012
WBAN = 14933
CITY = "DES MOINES"
STATE = "IA"
STATION_NAME = "DES MOINES INTL AIRPORT"
LAT, LON = 41.53, -93.65
EOL = "\r\n"

MONTH_NAMES = [calendar.month_name[m].upper() for m in range(1, 13)]

# Monthly climate (index 0 = January).
T_MEAN = [22.5, 26.5, 38.5, 51.0, 62.0, 72.0, 78.0, 75.0, 66.0, 53.0, 39.0, 26.0]
T_HALF_RANGE = [6.5, 7.5, 9.0, 10.5, 10.5, 10.0, 9.0, 10.0, 10.5, 10.5, 8.5, 6.5]
T_DAY_SD = [8.0, 8.0, 7.5, 6.5, 5.5, 4.5, 4.0, 4.0, 5.0, 6.0, 7.0, 8.0]
RH_MEAN = [70.0, 70.0, 66.0, 63.0, 64.0, 66.0, 68.0, 70.0, 69.0, 65.0, 69.0, 72.0]
RH_HALF_RANGE = [10.5, 11.5, 15.0, 17.5, 17.0, 16.5, 16.5, 17.0, 17.5, 16.5, 12.5, 11.0]
WIND_MEAN = [11.0, 11.0, 12.0, 12.5, 11.0, 9.5, 8.5, 8.5, 9.0, 10.0, 11.0, 11.0]
WIND_DIR = [310, 320, 300, 180, 170, 180, 190, 180, 180, 200, 300, 310]
RAIN_DAY_P = [0.18, 0.18, 0.25, 0.33, 0.38, 0.36, 0.30, 0.30, 0.28, 0.25, 0.22, 0.20]

STATION_P_MEAN = 29.02  # inHg at roughly 960 ft elevation


def diurnal_shape(t):
    """-1 at 06:00, +1 at 15:00; cosine rise over 9 h, cosine fall over 15 h."""
    t = t % 24.0
    if 6.0 <= t <= 15.0:
        return -math.cos(math.pi * (t - 6.0) / 9.0)
    tau = (t - 15.0) % 24.0
    return math.cos(math.pi * tau / 15.0)


def f_to_c(f):
    return (f - 32.0) / 1.8


def c_to_f(c):
    return c * 1.8 + 32.0


def dew_point_c(t_c, rh):
    a, b = 17.62, 243.12
    g = math.log(rh / 100.0) + a * t_c / (b + t_c)
    return b * g / (a - g)


def wet_bulb_c(t_c, rh):
    """Stull (2011) empirical wet-bulb formula."""
    return (t_c * math.atan(0.151977 * math.sqrt(rh + 8.313659))
            + math.atan(t_c + rh) - math.atan(rh - 1.676331)
            + 0.00391838 * rh ** 1.5 * math.atan(0.023101 * rh)
            - 4.686035)


def clamp(x, lo, hi):
    return max(lo, min(hi, x))


def ar1_series(rng, n, sd, phi):
    """AR(1) series with stationary sd, shifted to zero mean."""
    x = [rng.gauss(0.0, sd)]
    innov = sd * math.sqrt(1.0 - phi * phi)
    for _ in range(n - 1):
        x.append(phi * x[-1] + rng.gauss(0.0, innov))
    m = sum(x) / n
    return [v - m for v in x]


def sky_condition(rng, raining):
    if raining:
        base = rng.choice(["007", "010", "012", "015", "020", "025"])
        extra = rng.choice(["", " OVC035", " OVC050"])
        return ("BKN" if extra else "OVC") + base + extra
    r = rng.random()
    if r < 0.38:
        return "CLR"
    if r < 0.55:
        return "FEW%03d" % rng.choice([25, 40, 60, 250])
    if r < 0.70:
        return "SCT%03d FEW%03d" % (rng.choice([35, 50, 70]), rng.choice([120, 250]))
    if r < 0.85:
        return "BKN%03d" % rng.choice([30, 45, 60, 90, 120])
    return "OVC%03d" % rng.choice([12, 18, 25, 40])


def make_month(rng, month, pressure_state):
    mi = month - 1
    ndays = calendar.monthrange(YEAR, month)[1]
    t_anom = ar1_series(rng, ndays, T_DAY_SD[mi], 0.7)
    rh_anom = ar1_series(rng, ndays, 6.0, 0.5)
    amp_fac = [clamp(rng.gauss(1.0, 0.2), 0.55, 1.4) for _ in range(ndays)]
    wind_day = [clamp(rng.gauss(WIND_MEAN[mi], 3.0), 3.0, 22.0) for _ in range(ndays)]
    dir_day = [(WIND_DIR[mi] + rng.gauss(0.0, 60.0)) % 360.0 for _ in range(ndays)]

    # Rain events: (day index) -> set of hours with precipitation.
    rain_hours = {}
    for d in range(ndays):
        if rng.random() < RAIN_DAY_P[mi]:
            start = rng.randrange(24)
            dur = rng.randint(1, 7)
            rain_hours[d] = set((start + k) % 24 for k in range(dur))

    obs = []  # dicts, one per hour of the month
    p = pressure_state[0]
    for d in range(ndays):
        for h in range(24):
            t_clock = h + 54.0 / 60.0
            s = diurnal_shape(t_clock)
            raining = h in rain_hours.get(d, ())
            t_f = (T_MEAN[mi] + t_anom[d] + T_HALF_RANGE[mi] * amp_fac[d] * s
                   + rng.gauss(0.0, 1.3) - (1.5 if raining else 0.0))
            t_f = clamp(t_f, -20.0, 105.0)
            rh = (RH_MEAN[mi] + rh_anom[d] - RH_HALF_RANGE[mi] * amp_fac[d] * s
                  + rng.gauss(0.0, 3.0) + (12.0 if raining else 0.0))
            rh = clamp(rh, 12.0, 100.0)
            t_i = int(round(t_f))
            rh_i = int(round(rh))
            t_c = f_to_c(t_i)
            td_c = dew_point_c(t_c, rh_i)
            tw_c = min(wet_bulb_c(t_c, rh_i), t_c)
            tw_c = max(tw_c, td_c)

            spd = wind_day[d] + 2.5 * s + rng.gauss(0.0, 2.5) + (3.0 if raining else 0.0)
            spd = int(round(clamp(spd, 0.0, 40.0)))
            if spd < 3 or rng.random() < 0.03:
                spd, wdir = 0, 0
            else:
                wdir = int(round(((dir_day[d] + rng.gauss(0.0, 20.0)) % 360.0) / 10.0)) * 10
                wdir = 360 if wdir == 0 else wdir
            gust = None
            if spd >= 14 and rng.random() < 0.5:
                gust = spd + rng.randint(6, 14)

            # Station pressure: mean-reverting random walk plus a small tide.
            p = 0.985 * p + rng.gauss(0.0, 0.022)
            tide = 0.02 * math.cos(2.0 * math.pi * (t_clock - 10.0) / 12.0)
            sp = round(STATION_P_MEAN + p + tide, 2)

            precip = None
            if raining:
                if rng.random() < 0.2:
                    precip = "T"
                else:
                    precip = round(min(0.01 * math.ceil(rng.expovariate(1.0 / 0.07) * 100), 1.5), 2)
                    precip = max(precip, 0.01)

            obs.append(dict(day=d + 1, hour=h, t_f=t_i, t_c=t_c, td_c=td_c, tw_c=tw_c,
                            rh=rh_i, spd=spd, dir=wdir, gust=gust, sp=sp,
                            precip=precip, raining=raining))
    pressure_state[0] = p

    # Occasional missing values, as in real unedited data.
    for o in obs:
        r = rng.random()
        o["miss_temp"] = r < 0.002
        o["miss_wet"] = 0.002 <= r < 0.006
        o["miss_p"] = 0.006 <= r < 0.009
    return ndays, obs


def fmt_body_line(rng, month, o, prev_sp):
    date = "%04d%02d%02d" % (YEAR, month, o["day"])
    time = "%02d54" % o["hour"]
    sky = sky_condition(rng, o["raining"])
    if o["raining"]:
        vis = "%d.00" % rng.randint(2, 7) if o["t_f"] > 34 else "%.2f" % rng.choice([0.5, 0.75, 1.0, 1.5, 2.5])
    else:
        vis = "10.00" if rng.random() < 0.9 else "%d.00" % rng.randint(6, 9)
    if o["miss_temp"]:
        dbf = dbc = wbf = wbc = dpf = dpc = rh = "M"
    else:
        dbf = "%d" % o["t_f"]
        dbc = "%.1f" % o["t_c"]
        dpf = "%d" % round(c_to_f(o["td_c"]))
        dpc = "%.1f" % o["td_c"]
        rh = "%d" % o["rh"]
        if o["miss_wet"]:
            wbf = wbc = "M"
        else:
            wbf = "%d" % round(c_to_f(o["tw_c"]))
            wbc = "%.1f" % o["tw_c"]
    spd = "%d" % o["spd"]
    wdir = "%03d" % o["dir"]
    gust = "%d" % o["gust"] if o["gust"] else ""
    if o["miss_p"]:
        sp = slp = alt = "M"
    else:
        sp = "%.2f" % o["sp"]
        slp = "%.2f" % (o["sp"] + 1.04 - 0.002 * (o["t_f"] - 50))
        alt = "%.2f" % (o["sp"] + 1.01)
    tend = chg = ""
    if o["hour"] % 3 == 2 and prev_sp is not None and not o["miss_p"]:
        diff = o["sp"] - prev_sp
        hund = int(round(abs(diff) * 33.8639 * 10.0))  # tenths of hPa
        if abs(diff) < 0.005:
            tend = "4"
        elif diff > 0:
            tend = rng.choice(["1", "2", "3"])
        else:
            tend = rng.choice(["6", "7", "8"])
        chg = "%03d" % hund
    if o["precip"] is None:
        pcp = ""
    elif o["precip"] == "T":
        pcp = "T"
    else:
        pcp = "%.2f" % o["precip"]
    fields = [str(WBAN), date, time, "0", sky, vis, dbf, dbc, wbf, wbc, dpf, dpc,
              rh, spd, wdir, gust, sp, tend, chg, slp, "AA", pcp, alt]
    return ",".join(fields)


def mean(vals):
    return sum(vals) / len(vals) if vals else float("nan")


def summary_lines(obs):
    lines = []
    for hr in range(1, 25):
        sel = [o for o in obs if o["hour"] == hr - 1]
        good_t = [o for o in sel if not o["miss_temp"]]
        sp = mean([o["sp"] for o in sel if not o["miss_p"]])
        dp = mean([round(c_to_f(o["td_c"])) for o in good_t])
        db = mean([o["t_f"] for o in good_t])
        wb = mean([round(c_to_f(o["tw_c"])) for o in good_t if not o["miss_wet"]])
        ws = mean([o["spd"] for o in sel])
        rh = mean([o["rh"] for o in good_t])
        u = mean([-o["spd"] * math.sin(math.radians(o["dir"])) for o in sel])
        v = mean([-o["spd"] * math.cos(math.radians(o["dir"])) for o in sel])
        rs = math.hypot(u, v)
        rd = int(round((math.degrees(math.atan2(-u, -v)) % 360.0) / 10.0)) * 10
        rd = 360 if rd == 0 else rd
        avg = mean([o["spd"] for o in sel if o["spd"] > 0])
        peaks = [((o["gust"] if o["gust"] else o["spd"] * 1.25), o["dir"]) for o in sel]
        mx, mxd = max(peaks)
        pcp = sum(o["precip"] for o in sel if isinstance(o["precip"], float))
        lines.append("%d, %.2f, %.1f, %.1f, %.1f, %.1f, %d, %.1f, %d, %.1f, %.1f, %d, %.2f"
                     % (hr, sp, dp, db, wb, ws, int(round(rh)), rs, rd, avg, mx, mxd, pcp))
    return lines


def main():
    rng = random.Random(SEED)
    outdir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lcd")
    os.makedirs(outdir, exist_ok=True)
    pressure_state = [0.0]
    heading = ("WBAN,Date,Time,StationType,SkyCondition,Visibility,DryBulbFarenheit,"
               "DryBulbCelsius,WetBulbFarenheit,WetBulbCelsius,DewPointFarenheit,"
               "DewPointCelsius,RelativeHumidity,WindSpeed,WindDirection,"
               "ValueForWindCharacter,StationPressure,PressureTendency,PressureChange,"
               "SeaLevelPressure,RecordType,HourlyPrecip,Altimeter")
    for month in range(1, 13):
        ndays, obs = make_month(rng, month, pressure_state)
        lines = [
            '"%s %d %s %s"' % (MONTH_NAMES[month - 1], YEAR, CITY, STATE),
            "UNEDITED LOCAL CLIMATOLOGICAL DATA",
            "HOURLY_OBSERVATIONS_TABLE",
            '"STATION %s %d LAT %.2f LON %.2f"' % (STATION_NAME, WBAN, LAT, LON),
            heading,
        ]
        for i, o in enumerate(obs):
            ref = obs[i - 3]["sp"] if i >= 3 and not obs[i - 3]["miss_p"] else None
            lines.append(fmt_body_line(rng, month, o, ref))
        lines.append("HOURLY SUMMARY")
        lines.extend(summary_lines(obs))
        name = "LCD_%d_%d%02d.txt" % (WBAN, YEAR, month)
        with open(os.path.join(outdir, name), "w", newline="", encoding="ascii") as fh:
            fh.write("".join(line + EOL for line in lines))
        print("wrote %s (%d days, %d observations)" % (name, ndays, len(obs)))


if __name__ == "__main__":
    main()
