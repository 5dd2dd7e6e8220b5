"""Number formatting shared by the generators (this file writes no model).

Numbers are written with at most four decimals and no trailing zeros, so the
files stay small and the same on every run.
"""


def num(value):
    """One number: 0.5 for 0.50000, 2 for 2.0, 0 for -0.0."""
    text = f"{value:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def vec(*values):
    """Several numbers separated by blanks, as a vector field wants them."""
    return " ".join(num(v) for v in values)
