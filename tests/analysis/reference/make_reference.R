# The reference figures for the group and session comparisons, computed with
# R's own t.test, wilcox.test and p.adjust at their defaults (two-sided).
#
#   Rscript make_reference.R
#       writes comparisons.csv and holm.csv beside this script from the fixed
#       cases below; both are checked in and read by test_compare.cpp.
#   Rscript make_reference.R --cases IN OUT
#       reads cases (the columns kind,name,a,b of comparisons.csv) from IN and
#       writes their figures to OUT in the layout of comparisons.csv; the live
#       test feeds it cases it draws itself.
#
# comparisons.csv: one row per case. kind is "groups" (a and b are the two
# groups) or "paired" (a is the first session, b the second, pair by pair).
# a and b are the values separated by spaces. Every figure is written with 17
# significant digits; an empty field is a figure R leaves undefined (an error
# or NaN). For paired rows, the t test and the signed-rank test run on the
# differences b - a, d is d_z and the columns sd_a, sd_b and g stay empty.

fmt <- function(x) {
    if (length(x) != 1 || !is.finite(x)) "" else sprintf("%.17g", x)
}

values_field <- function(x) paste(sprintf("%.17g", x), collapse = " ")

parse_values <- function(field) {
    if (is.na(field) || field == "") numeric(0) else as.numeric(strsplit(field, " ", fixed = TRUE)[[1]])
}

# NULL when R stops (too few values, constant data) or warns of nothing else.
quietly <- function(expr) {
    tryCatch(suppressWarnings(expr), error = function(e) NULL)
}

columns <- c("kind", "name", "a", "b", "mean_a", "sd_a", "mean_b", "sd_b", "mean_diff",
             "sd_diff", "t", "df", "p", "ci_low", "ci_high", "rank_stat", "rank_p",
             "rank_exact", "d", "g")

empty_row <- function(kind, name, a, b) {
    row <- setNames(as.list(rep("", length(columns))), columns)
    row$kind <- kind
    row$name <- name
    row$a <- values_field(a)
    row$b <- values_field(b)
    row
}

fill_tests <- function(row, tt, wt) {
    # A test whose statistic is NaN (no spread at all) is undefined as a whole.
    if (!is.null(tt) && is.finite(tt$statistic)) {
        row$t <- fmt(unname(tt$statistic))
        row$df <- fmt(unname(tt$parameter))
        row$p <- fmt(tt$p.value)
        row$ci_low <- fmt(tt$conf.int[1])
        row$ci_high <- fmt(tt$conf.int[2])
    }
    if (!is.null(wt)) {
        row$rank_stat <- fmt(unname(wt$statistic))
        row$rank_p <- fmt(wt$p.value)
        row$rank_exact <- if (grepl("exact", wt$method, fixed = TRUE)) "1" else "0"
    }
    row
}

groups_row <- function(name, a, b) {
    row <- empty_row("groups", name, a, b)
    na <- length(a)
    nb <- length(b)
    if (na >= 1) row$mean_a <- fmt(mean(a))
    if (na >= 2) row$sd_a <- fmt(sd(a))
    if (nb >= 1) row$mean_b <- fmt(mean(b))
    if (nb >= 2) row$sd_b <- fmt(sd(b))
    if (na >= 1 && nb >= 1) row$mean_diff <- fmt(mean(a) - mean(b))
    row <- fill_tests(row, quietly(t.test(a, b)), quietly(wilcox.test(a, b)))
    # Cohen's d with the pooled sd (weights n - 1) and Hedges' correction,
    # for two groups of at least 2 values each: with one value, a group has no
    # spread of its own to pool.
    if (na >= 2 && nb >= 2) {
        ss <- sum((a - mean(a))^2) + sum((b - mean(b))^2)
        pooled <- sqrt(ss / (na + nb - 2))
        if (pooled > 0) {
            d <- (mean(a) - mean(b)) / pooled
            row$d <- fmt(d)
            row$g <- fmt(d * (1 - 3 / (4 * (na + nb) - 9)))
        }
    }
    row
}

paired_row <- function(name, first, second) {
    row <- empty_row("paired", name, first, second)
    n <- length(first)
    diff <- second - first
    if (n >= 1) {
        row$mean_a <- fmt(mean(first))
        row$mean_b <- fmt(mean(second))
        row$mean_diff <- fmt(mean(diff))
    }
    if (n >= 2) {
        row$sd_diff <- fmt(sd(diff))
        if (sd(diff) > 0) row$d <- fmt(mean(diff) / sd(diff))
    }
    tt <- quietly(t.test(second, first, paired = TRUE))
    wt <- quietly(wilcox.test(second, first, paired = TRUE))
    fill_tests(row, tt, wt)
}

write_rows <- function(rows, file) {
    lines <- vapply(rows, function(row) paste(unlist(row[columns]), collapse = ","), "")
    writeLines(c(paste(columns, collapse = ","), lines), file)
}

run_cases <- function(input, output) {
    cases <- read.csv(input, colClasses = "character", na.strings = character(0))
    rows <- lapply(seq_len(nrow(cases)), function(i) {
        a <- parse_values(cases$a[i])
        b <- parse_values(cases$b[i])
        if (cases$kind[i] == "groups") groups_row(cases$name[i], a, b)
        else paired_row(cases$name[i], a, b)
    })
    write_rows(rows, output)
}

# The fixed cases of the checked-in table.
reference_cases <- function() {
    set.seed(20240611)
    scores <- function(n, from = 0, to = 13) sample(from:to, n, replace = TRUE)
    # Distinct values on a grid of tenths: no ties inside or across the groups.
    distinct <- function(n) sample(1:5000, n) / 10
    rows <- list()
    g <- function(name, a, b) rows[[length(rows) + 1]] <<- groups_row(name, a, b)
    p <- function(name, first, second) rows[[length(rows) + 1]] <<- paired_row(name, first, second)

    g("ties", c(1, 2, 2, 3, 4), c(2, 3, 3, 5))
    g("two and two", c(1.5, 2.5), c(3, 7))
    g("two and three", c(10.25, 9.5), c(8, 11.75, 7.125))
    g("identical groups", c(3, 5, 7, 9), c(3, 5, 7, 9))
    g("one group constant", c(4, 4, 4, 4), c(1, 3, 5, 6, 8))
    g("both constant and different", c(2, 2, 2), c(5, 5))
    g("both constant and equal", c(3, 3, 3), c(3, 3))
    g("both constant at zero", c(0, 0), c(0, 0, 0))
    g("single record", 5, c(1, 2, 3))
    g("single records", 5, 7)
    g("one and two", 4, c(1, 2))
    g("empty group", numeric(0), c(1, 2))
    g("separated", c(1.1, 2.3, 0.4, 3.3, 1.7, 2.9, 0.8, 2.2, 1.9, 3.1),
      c(5.5, 6.1, 4.2, 7.7, 5.9, 6.6, 4.8, 5.2, 7.1, 6.3, 4.5, 5.8))
    g("sizes 7 and 19", round(rnorm(7, 10, 3), 2) + 0.001 * (1:7), round(rnorm(19, 12, 4), 2) + 0.0001 * (1:19))
    g("scores 40 and 35", scores(40), scores(35, 2, 13))
    g("scores 12 and 9", scores(12), scores(9))
    both <- distinct(98)
    g("distinct 49 and 49", both[1:49], both[50:98] + 3)
    both <- distinct(100)
    g("distinct 50 and 50", both[1:50], both[51:100] + 3)
    both <- distinct(99)
    g("distinct 49 and 50", both[1:49], both[50:99] - 5)
    g("distinct 50 and 49", both[1:50], both[51:99] - 5)
    both <- distinct(79)
    g("distinct 49 and 30", both[1:49], both[50:79])
    g("scores 49 and 49", scores(49), scores(49))
    g("scores 50 and 50", scores(50), scores(50, 1, 13))
    g("scores 500 and 480", scores(500), scores(480, 1, 13))
    g("large mean and small spread", 1e6 + c(0.001, 0.002, 0.004, 0.003), 1e6 + c(0.0015, 0.0045, 0.005))

    p("zero differences", c(5, 7, 3, 9, 4, 6, 8), c(5, 9, 3, 12, 2, 6, 10))
    p("every difference zero", c(4, 6, 8), c(4, 6, 8))
    p("same difference", c(1, 2, 3, 4), c(3, 4, 5, 6))
    p("two pairs", c(1.5, 2), c(2.25, 4))
    p("single pair", 3, 5)
    p("single pair without change", 3, 3)
    p("tied differences", c(1, 2, 3, 4, 5, 6), c(2, 3, 5, 6, 4, 3))
    p("continuous 12", round(rnorm(12, 20, 5), 3), round(rnorm(12, 21, 5), 3))
    first <- distinct(49)
    p("distinct differences 49", first, first + sample(c(-1, 1), 49, TRUE) * sample(1:200, 49) / 7 + 0.5)
    first <- distinct(50)
    p("distinct differences 50", first, first + sample(c(-1, 1), 50, TRUE) * sample(1:200, 50) / 7 + 0.5)
    first <- distinct(50)
    change <- sample(c(-1, 1), 50, TRUE) * sample(1:200, 50) / 8 + 0.25
    change[17] <- 0
    p("49 nonzero and a zero", first, first + change)
    first <- scores(49)
    p("scores 49 pairs", first, pmin(13, pmax(0, first + sample(-3:4, 49, TRUE))))
    first <- scores(55)
    second <- first
    moved <- sample(55, 40)
    second[moved] <- second[moved] + sample(c(-1, 1), 40, TRUE) * sample(1:1000, 40) / 64
    p("55 pairs with 40 nonzero distinct", first, second)
    first <- scores(500)
    p("scores 500 pairs", first, pmin(13, pmax(0, first + sample(-2:3, 500, TRUE))))
    rows
}

holm_cases <- list(
    "increasing" = c(0.01, 0.02, 0.03, 0.04),
    "unsorted" = c(0.04, 0.001, 0.03, 0.2, 0.012),
    "ties" = c(0.02, 0.01, 0.02, 0.02, 0.5),
    "capped at one" = c(0.3, 0.6, 0.9),
    "undefined entries" = c(NA, 0.03, 0.01, NA, 0.04),
    "every entry undefined" = c(NA, NA),
    "single" = 0.049,
    "single undefined" = NA,
    "running maximum" = c(0.001, 0.011, 0.012, 0.0125, 0.05, 0.9, 1),
    "zeros and ones" = c(0, 1, 0, 0.5),
    "tiny" = c(1e-300, 3e-17, 2e-17)
)

write_holm <- function(file) {
    field <- function(x) paste(ifelse(is.na(x), "NA", sprintf("%.17g", x)), collapse = " ")
    lines <- vapply(names(holm_cases), function(name) {
        p <- holm_cases[[name]]
        paste(name, field(p), field(p.adjust(p, "holm")), sep = ",")
    }, "")
    writeLines(c("name,p,adjusted", lines), file)
}

args <- commandArgs(trailingOnly = TRUE)
if (length(args) == 3 && args[1] == "--cases") {
    run_cases(args[2], args[3])
} else {
    script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
    folder <- if (length(script) == 1) dirname(script) else "."
    write_rows(reference_cases(), file.path(folder, "comparisons.csv"))
    write_holm(file.path(folder, "holm.csv"))
}
