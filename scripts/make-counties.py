#!/usr/bin/env python3
"""Writes src/geo/county_table_data.cc, the program's table of US counties,
from the TopoJSON files of the us-atlas package, version 3.0.1 (the Census
Bureau's 2017 cartographic boundary files, 1:10,000,000).

usage: scripts/make-counties.py ATLAS_DIR [OUT]

ATLAS_DIR is the unpacked package (the folder holding counties-10m.json and
states-10m.json); OUT defaults to src/geo/county_table_data.cc beside this
script. Standard library only.

What it does:
- decodes the quantized, delta-encoded arcs of counties-10m.json;
- simplifies every arc once (Douglas-Peucker, tolerance TOLERANCE_KM measured
  in kilometres on a local projection), so that two counties that share a
  border still share it exactly after the simplification; an arc keeps its
  two ends, and a ring that would keep fewer than three distinct corners
  keeps its arcs as the atlas draws them; a ring that has fewer than three
  distinct corners in the atlas itself (a point or a line drawn as a ring) is
  left out, unless the county has nothing else (Falls Church VA, which the
  atlas draws as a line): it is then kept as drawn, a shape with no inside;
- writes the arcs, each county's rings as lists of arcs, each county's
  neighbours (the counties it shares a stretch of border or a corner with),
  and one row per county: FIPS code, state, name, full name, bounds and
  centre.

Coordinates stay on the atlas's own grid (whole numbers; the transform turns
them into degrees), which keeps the table exact and small.

The full name follows the Census Bureau's naming: "Polk County",
"Caddo Parish" in Louisiana, the boroughs, census areas, cities and boroughs
and municipalities of Alaska by name, "Richmond city" for the independent
cities of Virginia and for Baltimore and St. Louis, and the atlas's name
alone where it already is the whole name (Carson City, District of
Columbia, Guam).
"""
import json
import math
import os
import sys

from c_literal import c_string

TOLERANCE_KM = 1.0

# State FIPS code -> postal code.
POSTAL = {
    "01": "AL", "02": "AK", "04": "AZ", "05": "AR", "06": "CA", "08": "CO", "09": "CT",
    "10": "DE", "11": "DC", "12": "FL", "13": "GA", "15": "HI", "16": "ID", "17": "IL",
    "18": "IN", "19": "IA", "20": "KS", "21": "KY", "22": "LA", "23": "ME", "24": "MD",
    "25": "MA", "26": "MI", "27": "MN", "28": "MS", "29": "MO", "30": "MT", "31": "NE",
    "32": "NV", "33": "NH", "34": "NJ", "35": "NM", "36": "NY", "37": "NC", "38": "ND",
    "39": "OH", "40": "OK", "41": "OR", "42": "PA", "44": "RI", "45": "SC", "46": "SD",
    "47": "TN", "48": "TX", "49": "UT", "50": "VT", "51": "VA", "53": "WA", "54": "WV",
    "55": "WI", "56": "WY", "60": "AS", "66": "GU", "69": "MP", "72": "PR", "78": "VI",
}

# Alaska's county equivalents by the kind the Census Bureau gives them.
ALASKA = {
    "Borough": ["02013", "02060", "02068", "02090", "02100", "02122", "02130", "02150",
                "02164", "02170", "02185", "02188", "02195"],
    "Census Area": ["02016", "02050", "02070", "02105", "02158", "02180", "02198", "02240",
                    "02261", "02290"],
    "City and Borough": ["02110", "02220", "02275", "02282"],
    "Municipality": ["02020", "02230"],
}
ALASKA_KIND = {fips: kind for kind, codes in ALASKA.items() for fips in codes}

# Independent cities outside Virginia (Virginia's are its codes from 510 up).
CITIES = {"24510", "29510"}
# Names that are whole as the atlas gives them.
WHOLE = {"11001", "32510", "66010"}


def full_name(fips, name):
    state = fips[:2]
    if fips in WHOLE:
        return name
    if state == "02":
        return f"{name} {ALASKA_KIND[fips]}"
    if state == "22":
        return f"{name} Parish"
    if fips in CITIES or (state == "51" and int(fips[2:]) >= 510):
        return f"{name} city"
    if state == "72":
        return f"{name} Municipio"
    if state == "78":
        return f"{name} Island"
    if state == "69":
        return f"{name} Municipality"
    if state == "60":
        return f"{name} District"
    return f"{name} County"


def decode_arcs(topology):
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x, y))
        arcs.append(points)
    return arcs


class Grid:
    """The atlas's transform from grid to degrees."""

    def __init__(self, transform):
        (self.sx, self.sy), (self.tx, self.ty) = transform["scale"], transform["translate"]

    def lon(self, x):
        return x * self.sx + self.tx

    def lat(self, y):
        return y * self.sy + self.ty


def simplify(points, grid, tolerance_km):
    """Douglas-Peucker on a local equirectangular projection; keeps both ends."""
    if len(points) <= 2 or tolerance_km <= 0:
        return list(points)
    mid_lat = math.radians(grid.lat(sum(p[1] for p in points) / len(points)))
    kx = grid.sx * 111.32 * math.cos(mid_lat)
    ky = grid.sy * 110.574
    xy = [(p[0] * kx, p[1] * ky) for p in points]
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        first, last = stack.pop()
        ax, ay = xy[first]
        bx, by = xy[last]
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        far, far_d = -1, -1.0
        for i in range(first + 1, last):
            px, py = xy[i]
            if length2 == 0:
                d = math.hypot(px - ax, py - ay)
            else:
                t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
                d = math.hypot(px - ax - t * dx, py - ay - t * dy)
            if d > far_d:
                far, far_d = i, d
        if far >= 0 and far_d > tolerance_km:
            keep[far] = True
            stack.append((first, far))
            stack.append((far, last))
    return [p for p, k in zip(points, keep) if k]


def arc_points(arcs, ref):
    return arcs[ref] if ref >= 0 else arcs[~ref][::-1]


def ring_points(arcs, ring):
    points = []
    for ref in ring:
        pts = arc_points(arcs, ref)
        points.extend(pts if not points else pts[1:])
    return points


def polygons_of(geometry):
    if geometry["type"] == "Polygon":
        return [geometry["arcs"]]
    if geometry["type"] == "MultiPolygon":
        return geometry["arcs"]
    raise SystemExit(f"county {geometry['id']}: unexpected geometry {geometry['type']}")


def ring_area_centroid(points, grid):
    """Area (square degrees, scaled by the cosine of the latitude) and
    centroid (degrees) of a closed ring, planar."""
    lat0 = math.radians(grid.lat(points[0][1]))
    k = math.cos(lat0)
    area2 = cx = cy = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        a0, b0 = grid.lon(x0) * k, grid.lat(y0)
        a1, b1 = grid.lon(x1) * k, grid.lat(y1)
        cross = a0 * b1 - a1 * b0
        area2 += cross
        cx += (a0 + a1) * cross
        cy += (b0 + b1) * cross
    if area2 == 0:
        lon = sum(grid.lon(p[0]) for p in points) / len(points)
        lat = sum(grid.lat(p[1]) for p in points) / len(points)
        return 0.0, lon, lat
    return abs(area2) / 2, cx / (3 * area2) / k, cy / (3 * area2)


def centre_of(polygons, arcs, grid):
    """Area-weighted centre on the sphere (sum of unit vectors), so that a
    county on both sides of the 180th meridian gets a sensible one."""
    vx = vy = vz = 0.0
    for polygon in polygons:
        for index, ring in enumerate(polygon):
            area, lon, lat = ring_area_centroid(ring_points(arcs, ring), grid)
            weight = area if index == 0 else -area
            la, lo = math.radians(lat), math.radians(lon)
            vx += weight * math.cos(la) * math.cos(lo)
            vy += weight * math.cos(la) * math.sin(lo)
            vz += weight * math.sin(la)
    if math.sqrt(vx * vx + vy * vy + vz * vz) < 1e-12:
        # No area (a county drawn as a line): the middle of its points.
        points = [p for polygon in polygons for ring in polygon for p in ring_points(arcs, ring)]
        return (grid.lat(sum(p[1] for p in points) / len(points)),
                grid.lon(sum(p[0] for p in points) / len(points)))
    return math.degrees(math.atan2(vz, math.hypot(vx, vy))), math.degrees(math.atan2(vy, vx))


def outward(value, way):
    """`value` to five decimals, rounded away from the box's inside (down
    for a minimum, up for a maximum), so that the box holds every point."""
    scaled = value * 1e5
    return f"{(math.floor(scaled) if way < 0 else math.ceil(scaled)) / 1e5:.5f}"


def wrap(values, per_line=16, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + ",".join(values[i:i + per_line]) + ",")
    return "\n".join(lines)


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    atlas = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "geo", "county_table_data.cc")
    with open(os.path.join(atlas, "counties-10m.json"), encoding="utf-8") as f:
        topology = json.load(f)
    with open(os.path.join(atlas, "states-10m.json"), encoding="utf-8") as f:
        states = json.load(f)
    state_names = {g["id"]: g["properties"]["name"] for g in states["objects"]["states"]["geometries"]}
    grid = Grid(topology["transform"])
    arcs = decode_arcs(topology)
    counties = sorted(topology["objects"]["counties"]["geometries"], key=lambda g: g["id"])

    for g in counties:
        if g["id"][:2] not in POSTAL or g["id"][:2] not in state_names:
            raise SystemExit(f"county {g['id']}: no state")

    # Rings that are a point or a line in the atlas itself enclose nothing.
    dropped = 0
    for g in counties:
        polygons = []
        for polygon in polygons_of(g):
            if len(set(ring_points(arcs, polygon[0]))) < 3:
                dropped += len(polygon)
                continue
            holes = [r for r in polygon[1:] if len(set(ring_points(arcs, r))) >= 3]
            dropped += len(polygon) - 1 - len(holes)
            polygons.append([polygon[0]] + holes)
        if polygons:
            g["type"], g["arcs"] = "MultiPolygon", polygons
        else:
            dropped -= sum(len(polygon) for polygon in polygons_of(g))
            g["flat"] = True

    simplified = [simplify(a, grid, TOLERANCE_KM) for a in arcs]
    # A ring that would keep fewer than three distinct corners keeps its
    # arcs as drawn (a small island, a small city).
    kept_whole = 0
    for g in counties:
        for polygon in polygons_of(g):
            for ring in polygon:
                if g.get("flat"):
                    for ref in ring:
                        simplified[ref if ref >= 0 else ~ref] = list(arcs[ref if ref >= 0 else ~ref])
                    continue
                if len(set(ring_points(simplified, ring))) < 3:
                    for ref in ring:
                        index = ref if ref >= 0 else ~ref
                        if simplified[index] != arcs[index]:
                            simplified[index] = list(arcs[index])
                            kept_whole += 1
                if len(set(ring_points(simplified, ring))) < 3:
                    raise SystemExit(f"county {g['id']}: a ring of fewer than 3 corners")

    # Only the arcs the counties use, renumbered in order of first use.
    arc_index = {}
    for g in counties:
        for polygon in polygons_of(g):
            for ring in polygon:
                for ref in ring:
                    index = ref if ref >= 0 else ~ref
                    arc_index.setdefault(index, len(arc_index))
    used = sorted(arc_index, key=arc_index.get)
    for index in used:
        for (x0, _), (x1, _) in zip(simplified[index], simplified[index][1:]):
            if abs(grid.lon(x1) - grid.lon(x0)) > 180:
                raise SystemExit("an arc crosses the 180th meridian")

    sides = [[] for _ in used]
    rings, refs, rows = [], [], []
    for county_index, g in enumerate(counties):
        fips = g["id"]
        first_ring = len(rings)
        polygons = polygons_of(g)
        xs, ys = [], []
        for polygon in polygons:
            for ring in polygon:
                rings.append((len(refs), len(ring)))
                for ref in ring:
                    index = ref if ref >= 0 else ~ref
                    new = arc_index[index]
                    refs.append(new if ref >= 0 else ~new)
                    if county_index not in sides[new]:
                        sides[new].append(county_index)
                    xs.extend(p[0] for p in simplified[index])
                    ys.extend(p[1] for p in simplified[index])
        lat, lon = centre_of(polygons, simplified, grid)
        rows.append({
            "fips": int(fips), "state": POSTAL[fips[:2]], "name": g["properties"]["name"],
            "full": full_name(fips, g["properties"]["name"]),
            "rings": (first_ring, len(rings) - first_ring),
            "bounds": (grid.lat(min(ys)), grid.lon(min(xs)), grid.lat(max(ys)), grid.lon(max(xs))),
            "centre": (lat, lon),
        })

    # Neighbours: the counties that share a stretch of border (an arc) or a
    # corner (an end of an arc: the arcs are cut where borders meet).
    at_node = {}
    for index, owners in enumerate(sides):
        arc = simplified[used[index]]
        for node in (arc[0], arc[-1]):
            at_node.setdefault(node, set()).update(owners)
    neighbours = [set() for _ in counties]
    for index, owners in enumerate(sides):
        arc = simplified[used[index]]
        near = set(owners) | at_node[arc[0]] | at_node[arc[-1]]
        for county_index in owners:
            neighbours[county_index] |= near - {county_index}
    neighbours = [sorted(n) for n in neighbours]
    neighbour_offsets = [0]
    for n in neighbours:
        neighbour_offsets.append(neighbour_offsets[-1] + len(n))

    point_offsets, points = [], []
    for index in used:
        point_offsets.append(len(points) // 2)
        for x, y in simplified[index]:
            points.extend((x, y))
    point_offsets.append(len(points) // 2)

    before = sum(len(arcs[i]) for i in used)
    after = len(points) // 2
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        w = f.write
        w("// Generated by scripts/make-counties.py from us-atlas 3.0.1 (counties-10m.json,\n")
        w("// states-10m.json: the Census Bureau's 2017 cartographic boundary files,\n")
        w(f"// 1:10,000,000), arcs simplified to {TOLERANCE_KM:g} km. Do not edit; remake it.\n")
        w(f"// {len(rows)} counties, {len(rings)} rings, {len(used)} arcs, "
          f"{after} of the atlas's {before} points.\n")
        w("// clang-format off\n")
        w('#include "geo/county_table_data.h"\n\n')
        w("namespace kestrin::geo_data {\n\n")
        w(f"const GridTransform kCountyGrid = {{{grid.sx!r}, {grid.sy!r}, {grid.tx!r}, {grid.ty!r}}};\n\n")
        w("constexpr County kCounties[] = {\n")
        for r in rows:
            b, c = r["bounds"], r["centre"]
            w(f'    {{{r["fips"]}, "{r["state"]}", {c_string(r["name"])}, {c_string(r["full"])}, '
              f'{{{outward(b[0], -1)}, {outward(b[1], -1)}, {outward(b[2], 1)}, {outward(b[3], 1)}}}, '
              f'{{{c[0]:.5f}, {c[1]:.5f}}}, '
              f'{r["rings"][0]}, {r["rings"][1]}}},\n')
        w("};\n\n")
        w("// Per ring: its first entry in kRingArcs and its number of arcs.\n")
        w("constexpr ShapeRange kRings[] = {\n")
        w(wrap([f"{{{a}, {n}}}" for a, n in rings], 8))
        w("\n};\n\n")
        w("// Arcs of the rings in order; ~i is arc i walked backwards.\n")
        w("constexpr std::int32_t kRingArcs[] = {\n")
        w(wrap([str(r) for r in refs], 24))
        w("\n};\n\n")
        w("// Per arc: its first point in kArcPoints; one more entry ends the last.\n")
        w("constexpr std::int32_t kArcStarts[] = {\n")
        w(wrap([str(o) for o in point_offsets], 16))
        w("\n};\n\n")
        w("// Per county: its first entry in kNeighbours; one more entry ends the last.\n")
        w("constexpr std::int32_t kNeighbourStarts[] = {\n")
        w(wrap([str(v) for v in neighbour_offsets], 16))
        w("\n};\n\n")
        w("// The indexes in kCounties of each county's neighbours, in order.\n")
        w("constexpr std::int16_t kNeighbours[] = {\n")
        w(wrap([str(v) for n in neighbours for v in n], 24))
        w("\n};\n\n")
        w("// x, y on the grid of kCountyGrid.\n")
        w("constexpr std::int32_t kArcPoints[] = {\n")
        w(wrap([str(v) for v in points], 24))
        w("\n};\n\n")
        w("const std::span<const County> kCountyRows{kCounties};\n")
        w("const std::span<const ShapeRange> kRingRows{kRings};\n")
        w("const std::span<const std::int32_t> kRingArcRows{kRingArcs};\n")
        w("const std::span<const std::int32_t> kArcStartRows{kArcStarts};\n")
        w("const std::span<const std::int32_t> kNeighbourStartRows{kNeighbourStarts};\n")
        w("const std::span<const std::int16_t> kNeighbourRows{kNeighbours};\n")
        w("const std::span<const std::int32_t> kArcPointRows{kArcPoints};\n\n")
        w("}  // namespace kestrin::geo_data\n")
    print(f"{out}: {len(rows)} counties, {len(rings)} rings, {len(used)} arcs, "
          f"{after} of {before} points ({kept_whole} arcs kept whole, {dropped} empty rings left out)")


if __name__ == "__main__":
    main()
