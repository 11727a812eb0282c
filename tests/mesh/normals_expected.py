#!/usr/bin/env python3
"""The expected values of the literal tables in normals_test.cpp, worked out once with exact
rational arithmetic (Python's fractions), independently of the C++ code.

Every step is rounded as the entity must round it: a value computed "in long double" is the
exact result rounded to nearest-even with a 64-bit significand (the x87 format; its exponent
range is never reached here), a stored value is that rounded to the nearest float (24-bit
significand, subnormals, and infinity past the largest float, which the entity reports as
"Floating point overflow").

    python3 tests/mesh/normals_expected.py

prints the rows of both tables; the cases themselves are listed below, chosen to separate this
arithmetic from cheaper ones: each row of the first table gives another float in some
component when the steps are done in double or in float instead (the script says which).
"""

from fractions import Fraction
import math

LD_BITS = 64
DOUBLE_BITS = 53
FLOAT_BITS = 24
FLOAT_LOWEST = -149  # the place of the lowest bit of a subnormal float
FLOAT_MAX = Fraction((1 << 24) - 1) * Fraction(2) ** 104


class Overflow(Exception):
    pass


class Num:
    """An exact value with the sign that IEEE arithmetic gives a zero."""

    def __init__(self, value, negative=None):
        self.v = Fraction(value)
        self.neg = self.v < 0 if negative is None or self.v != 0 else negative

    def __sub__(self, o):
        r = self.v - o.v
        return Num(r, self.neg and not o.neg and self.v == 0 and o.v == 0)

    def __add__(self, o):
        r = self.v + o.v
        return Num(r, self.neg and o.neg)

    def __mul__(self, o):
        return Num(self.v * o.v, self.neg != o.neg)

    def __truediv__(self, o):
        return Num(self.v / o.v, self.neg != o.neg)

    def __eq__(self, o):
        return self.v == o.v and self.neg == o.neg

    def is_zero(self):
        return self.v == 0


def round_bits(x, bits, lowest=None):
    """x rounded to nearest-even with `bits` significant bits, no bit below 2**lowest; a value
    that rounds to zero keeps its sign."""
    if x.v == 0:
        return x
    a = abs(x.v)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    # a lies in [2**e, 2**(e+1)): keep the bits from 2**e down to 2**(e-bits+1).
    step = e - bits + 1
    if lowest is not None and step < lowest:
        step = lowest
    scaled = a / Fraction(2) ** step
    q, r = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * r
    if twice > scaled.denominator or (twice == scaled.denominator and q % 2 == 1):
        q += 1
    return Num((-1 if x.neg else 1) * Fraction(q) * Fraction(2) ** step, x.neg)


def ld(x):
    return round_bits(x, LD_BITS)


def double(x):
    return round_bits(x, DOUBLE_BITS)


def store(x):
    """To float; Overflow where the entity's Store throws."""
    f = round_bits(x, FLOAT_BITS, FLOAT_LOWEST)
    if abs(f.v) > FLOAT_MAX:
        raise Overflow()
    return f


def sqrt_bits(x, bits):
    """The square root of x >= 0 correctly rounded to `bits` bits; sqrt(-0) is -0."""
    if x.v == 0:
        return x
    # Scale by an even power of two so that the integer square root has more bits than needed.
    k = 0
    while x.v * Fraction(4) ** k < Fraction(2) ** 150:
        k += 1
    while x.v * Fraction(4) ** k >= Fraction(2) ** 152:
        k -= 1
    scaled = x.v * Fraction(4) ** k
    root = math.isqrt(scaled.numerator // scaled.denominator)
    # root <= sqrt(scaled) < root + 1; a half added where it is not exact keeps the rounding
    # right (the bits below the kept ones are then neither all zero nor exactly a half).
    exact = Fraction(root) * Fraction(root) == scaled
    value = Fraction(root) if exact else Fraction(2 * root + 1, 2)
    return round_bits(Num(value / Fraction(2) ** k), bits)


def f32(v):
    """The float nearest to the Python number v (a -0.0 stays negative)."""
    return store(Num(Fraction(v), math.copysign(1, v) < 0))


def normal(p0, p1, p2, wide=ld, root=lambda x: sqrt_bits(x, LD_BITS)):
    a = [store(wide(p0[i] - p1[i])) for i in range(3)]
    b = [store(wide(p1[i] - p2[i])) for i in range(3)]
    n = [store(wide(wide(a[1] * b[2]) - wide(a[2] * b[1]))),
         store(wide(wide(a[2] * b[0]) - wide(a[0] * b[2]))),
         store(wide(wide(a[0] * b[1]) - wide(a[1] * b[0])))]
    squares = [wide(c * c) for c in n]
    length = store(root(wide(wide(squares[0] + squares[1]) + squares[2])))
    if length.is_zero():
        length = Num(1)
    return [store(wide(c / length)) for c in n]


def centred(points):
    lo = [f32(1e8)] * 3
    hi = [f32(-1e8)] * 3
    for p in points:
        for a in range(3):
            if p[a].v < lo[a].v:
                lo[a] = p[a]
            if p[a].v > hi[a].v:
                hi[a] = p[a]
    centre = [store(ld(lo[a] + ld(hi[a] - lo[a]) / Num(2))) for a in range(3)]
    return centre, [[store(ld(p[a] - centre[a])) for a in range(3)] for p in points]


def literal(x):
    """The shortest decimal float literal that names the float x exactly."""
    if x.v == 0:
        return "-0.0f" if x.neg else "0"
    if x.v.denominator == 1 and abs(x.v) < 2 ** 24:
        return str(x.v.numerator)
    for digits in range(1, 10):
        text = "%.*g" % (digits, float(x.v))
        try:
            if store(Num(Fraction(text))) == x:
                break
        except Overflow:  # a shorter text that lies past the largest float
            pass
    if "e" not in text and "." not in text:
        text += ".0"
    return text + "f"


def vec(v):
    return "{" + ", ".join(literal(c) for c in v) + "}"


def corners(ps):
    return "{" + ", ".join(vec(p) for p in ps) + "}"


def lit(text):
    """The float that a C++ literal such as "-0.0f", "3", "1.5e-19f" names."""
    text = text.rstrip("f")
    if text.startswith("-") and Fraction(text) == 0:
        return Num(0, True)
    return store(Num(Fraction(text)))


FLT_MAX = "3.40282347e+38f"
HALF_FLT_MAX = "1.70141173e+38f"

# The corners of the faces of the tables, as the C++ literals that name them. The first rows
# are plain faces; the rest were found by a search over random corners (the kinds of the
# search are those of the earlier random test: small integers, signed zeros, neighbours one
# float apart, numbers of every magnitude, any bit pattern) for faces where this arithmetic
# gives another result than the same steps in double or in float, or overflows where those do
# not, or the other way round.
NORMAL_CASES = [
    [["0", "0", "0"], ["1", "0", "0"], ["0", "1", "0"]],
    [["0", "1", "0"], ["1", "0", "0"], ["0", "0", "0"]],
    [["0", "0", "0"], ["2", "0", "0"], ["0", "2", "0"]],
    [["0", "0", "0"], ["0", "1", "0"], ["0", "0", "1"]],
    [["0", "0", "0"], ["1", "0", "0"], ["0", "1", "1"]],
    [["0", "0", "0"], ["1", "0", "0"], ["2", "0", "0"]],
    [["0", "0", "0"], ["0", "0", "0"], ["0", "1", "0"]],
    [["0", "1e15f", "0"], ["0", "0", "0"], ["0", "0", "-1e15f"]],
    [["0", "1e20f", "1e20f"], ["0", "0", "0"], ["0", "-1e20f", "-1e20f"]],
    [["0", "0", "0"], ["1e-30f", "0", "0"], ["0", "1e-30f", "0"]],
    [["0", "0", "0"], ["1e-20f", "0", "0"], ["0", "1e-20f", "0"]],
    [["0", "0", "0"], ["1e-15f", "0", "0"], ["0", "1e-15f", "0"]],
    [[HALF_FLT_MAX, "0", "0"], ["-" + HALF_FLT_MAX, "0", "0"], ["-" + HALF_FLT_MAX, "1e-20f", "0"]],
    [["3e38f", "3e38f", "3e38f"], ["3e38f", "3e38f", "3e38f"], ["0", "0", "0"]],
    # Found by the search: double gives another float.
    [["-8.586912e+15f", "0.01363987f", "0.01363987f"], ["0.01363987f", "0.01363987f", "-6"],
     ["-0.0f", "-548510.9f", "0"]],
    [["3784.1433f", "-4.0056888e+12f", "-5.2291774e+21f"], ["7.392199e-15f", "-1.9671755f", "3"],
     ["3", "2.825159e-05f", "-5.610681e-38f"]],
    [["-0.39296183f", "-1.6366227e-24f", "8.8123886e-26f"], ["0.010217898f", "0", "9.040919e-06f"],
     ["0.33283213f", "9", "-4"]],
    [["3", "3", "3"], ["0", "0", "1"], ["1", "3.564265e+16f", "-0.45013332f"]],
    [["1", "1", "0"], ["-0.11467541f", "0.7218567f", "1.528138e-17f"],
     ["1.528138e-17f", "1.528138e-17f", "3"]],
    # Found by the search: float gives another float, or overflows.
    [["-5", "-0.0f", "7.431255e-16f"], ["0.9276956f", "0.004481394f", "3.9567595e-08f"],
     ["4.048301e-13f", "2.484967e-09f", "0.75976026f"]],
    [["0", "-6", "1"], ["1.9660492e-34f", "1.026144f", "-0.0f"], ["-8", "-8", "0"]],
    [["-9.383758e-08f", "0.36084476f", "-1895553.5f"], ["-1895553.5f", "1", "-2.5777807e+09f"],
     ["3.740313f", "3.0292328e+12f", "3"]],
    [["1", "-0.007447341f", "2.3538894e+32f"], ["-3.2077019e-06f", "-0.0f", "-0.0f"],
     ["0", "-0.42318016f", "6"]],
    # Found by the search: this arithmetic overflows.
    [["2.6383385e-16f", "-0.0f", "2.009701e+34f"], ["-3.8180342e+13f", "0.000749444f", "-2.1363924e+09f"],
     ["-2.1363924e+09f", "-2.1363924e+09f", "-0.74813414f"]],
    [["1", "-8.712549e+35f", "-9.7718375e-29f"], ["5.1407924e-26f", "7.607389e+28f", "7.607389e+28f"],
     ["7.607389e+28f", "-0.41440406f", "-0.41440406f"]],
    [["0.3298502f", "1.924031e+09f", "0"], ["-0.0f", "1.7188158e-12f", "2.6118613e+30f"],
     ["0", "1.11201806e-13f", "-0.0f"]],
]

# Points before centring: plain ones, the float limits, and sets found by the same kind of
# search where the steps done in float give another result.
CENTRE_CASES = [
    [["3", "-4", "5"]],
    [["5", "0", "0"], ["3", "0", "0"], ["1", "0", "0"]],
    [["2", "10", "-1"], ["6", "20", "-3"]],
    [["3e8f", "0", "0"], ["5e8f", "0", "0"]],
    [["-3e8f", "0", "0"]],
    [[FLT_MAX, "-" + FLT_MAX, "0"], ["-" + FLT_MAX, FLT_MAX, "0"]],
    [["1", "2.2021308e-13f", "0"], ["5", "5", "5"], ["-1.3888752f", "0", "2"],
     ["0.6456658f", "0", "-5.8242535e+14f"]],
    [["1.5575024e-08f", "1.5575024e-08f", "1.5575024e-08f"], ["2", "0.023998737f", "-0.56672794f"]],
    [["-1.7199385e-14f", "0.5062526f", "2.8010086e+22f"], ["10", "10", "-9353.47f"],
     ["-3.79017e-17f", "0.9209277f", "4.8799266e-06f"]],
]


def differs(p):
    exact = normal(*p)
    others = []
    cheaper = (("double", double, lambda x: sqrt_bits(x, DOUBLE_BITS)),
               ("float", store, lambda x: store(sqrt_bits(x, DOUBLE_BITS))))
    for name, wide, root in cheaper:
        try:
            if normal(*p, wide=wide, root=root) != exact:
                others.append(name)
        except Overflow:
            others.append(name + " (overflows)")
    return exact, others


def main():
    print("// normals: {corners}, {normal}")
    for case in NORMAL_CASES:
        p = [[lit(c) for c in q] for q in case]
        try:
            exact, others = differs(p)
        except Overflow:
            print("        {%s, std::nullopt}, // overflows" % corners(p))
            continue
        print("        {%s, %s}, // differs in %s"
              % (corners(p), vec(exact), ", ".join(others) or "neither"))
    print("// centring: {points}, {centre}, {points after}")
    for case in CENTRE_CASES:
        p = [[lit(c) for c in q] for q in case]
        centre, after = centred(p)
        print("        {%s, %s, %s}," % (corners(p), vec(centre), corners(after)))


if __name__ == "__main__":
    main()
