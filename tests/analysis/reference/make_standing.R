# The reference figures of one respondent: the ideal-real figures of a
# sphere's profile and a score's standing in a reference group, computed with
# base R alone (sd, cor, qnorm, pt, rank with average ties).
#
#   Rscript make_standing.R
#       writes profile_figures.csv and standing.csv beside this script from
#       the fixed cases below; both are checked in and read by
#       test_standing.cpp.
#
# profile_figures.csv: ideal and real are seven scores separated by spaces;
# d, level, spread, shape and r follow (r empty when a profile is flat).
# standing.csv: group is the reference group's values separated by spaces,
# value the respondent's score; own = 1 when the respondent's own record is
# one of the group's values (one copy of value), which is then left out.
# Every figure is written with 17 significant digits; an empty field is a
# figure left undefined.

fmt <- function(x) {
    if (length(x) != 1 || !is.finite(x)) "" else sprintf("%.17g", x)
}
values_field <- function(x) paste(sprintf("%.17g", x), collapse = " ")

script_dir <- function() {
    arg <- grep("^--file=", commandArgs(trailingOnly = FALSE), value = TRUE)
    if (length(arg) == 0) "." else dirname(sub("^--file=", "", arg[1]))
}

profile_row <- function(name, x, y) {
    k <- length(x)
    sx <- sqrt(mean((x - mean(x))^2))
    sy <- sqrt(mean((y - mean(y))^2))
    r <- if (sx == 0 || sy == 0) NA else cor(x, y)
    shape <- if (is.na(r)) 0 else 2 * k * sx * sy * (1 - r)
    data.frame(name = name, ideal = values_field(x), real = values_field(y),
               d = fmt(sqrt(sum((y - x)^2))), level = fmt(k * (mean(y) - mean(x))^2),
               spread = fmt(k * (sy - sx)^2), shape = fmt(shape), r = fmt(r))
}

standing_row <- function(name, group, value, own) {
    if (own) {
        stopifnot(value %in% group)
        group <- group[-match(value, group)]
    }
    n <- length(group)
    m <- if (n >= 1) mean(group) else NA
    s <- if (n >= 2) sd(group) else NA
    z <- if (!is.na(s) && s > 0) (value - m) / s else NA
    # The respondent ranked among the group with mid-ranks: rank - 1 is the
    # number of values below plus half of those equal.
    rank_in <- rank(c(value, group), ties.method = "average")[1]
    pr <- if (n >= 1) 100 * (rank_in - 1) / n else NA
    normal_t <- if (n >= 1) 50 + 10 * qnorm((rank_in - 0.5) / (n + 1)) else NA
    sten <- if (is.na(z)) NA else min(10, max(1, floor(2 * z + 6)))
    ch <- if (is.na(z)) NA else 100 * pt((value - m) / (s * sqrt((n + 1) / n)), n - 1)
    data.frame(name = name, group = values_field(if (own) c(group, value) else group),
               value = value, own = as.integer(own), n = n, mean = fmt(m), sd = fmt(s),
               z = fmt(z), t = fmt(if (is.na(z)) NA else 50 + 10 * z), pr = fmt(pr),
               normal_t = fmt(normal_t), sten = fmt(sten), ch_below = fmt(ch))
}

set.seed(27)
profiles <- rbind(
    profile_row("sample-like", c(8, 6, 7, 5, 9, 10, 7), c(5, 6, 4, 6, 7, 6, 3)),
    profile_row("identical", c(4, 5, 6, 7, 8, 9, 10), c(4, 5, 6, 7, 8, 9, 10)),
    profile_row("flat ideal", c(6, 6, 6, 6, 6, 6, 6), c(2, 5, 9, 1, 6, 6, 4)),
    profile_row("both flat", c(3, 3, 3, 3, 3, 3, 3), c(7, 7, 7, 7, 7, 7, 7)),
    profile_row("mirror", c(1, 2, 3, 4, 5, 6, 7), c(7, 6, 5, 4, 3, 2, 1)),
    profile_row("shifted", c(1, 2, 3, 4, 5, 6, 7), c(4, 5, 6, 7, 8, 9, 10)),
    profile_row("wide", c(-99, 999, 0, 13, 500, -50, 7), c(999, -99, 12, 0, 1, 2, 3)),
    profile_row("random 1", sample(0:13, 7, TRUE), sample(0:13, 7, TRUE)),
    profile_row("random 2", sample(0:13, 7, TRUE), sample(0:13, 7, TRUE)))

big <- sample(0:13, 60, TRUE)
standing <- rbind(
    standing_row("ties", c(3, 5, 5, 5, 7, 8, 8, 10), 5, FALSE),
    standing_row("tie at top", c(3, 5, 5, 5, 7, 8, 8, 10), 10, FALSE),
    standing_row("below the range", c(4, 6, 6, 9, 11), 1, FALSE),
    standing_row("above the range", c(4, 6, 6, 9, 11), 13, FALSE),
    standing_row("n = 2", c(4, 9), 6, FALSE),
    standing_row("n = 1", c(4), 6, FALSE),
    standing_row("no spread", c(6, 6, 6, 6), 6, FALSE),
    standing_row("no spread other value", c(6, 6, 6, 6), 8, FALSE),
    standing_row("own record in the group", c(2, 4, 6, 7, 7, 9, 12), 7, TRUE),
    standing_row("own record leaves n = 2", c(3, 8, 5), 5, TRUE),
    standing_row("own record leaves one", c(3, 8), 8, TRUE),
    standing_row("emotional scores", c(-120, 35, 210, 48, -7, 1500, 64), 77, FALSE),
    standing_row("sixty records", big, big[17], TRUE),
    standing_row("sixty records outside", big, 11, FALSE))

dir <- script_dir()
write.csv(profiles, file.path(dir, "profile_figures.csv"), row.names = FALSE, quote = FALSE)
write.csv(standing, file.path(dir, "standing.csv"), row.names = FALSE, quote = FALSE)
