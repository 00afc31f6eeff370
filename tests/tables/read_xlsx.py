"""Prints what a workbook holds, one fact a line, for the writer tests to
compare: per sheet its name, frozen pane, autofilter range and column widths,
then every cell that is not empty with its data type, boldness, number format
and value (as Python writes it)."""
import sys

import openpyxl


def main(path):
    sys.stdout.reconfigure(encoding="utf-8")
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        print(f"sheet\t{sheet.title}")
        print(f"freeze\t{sheet.freeze_panes}")
        print(f"filter\t{sheet.auto_filter.ref}")
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            print(f"width\t{letter}\t{dimension.width}")
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                weight = "bold" if cell.font.b else "plain"
                print(f"cell\t{cell.coordinate}\t{cell.data_type}\t{weight}\t"
                      f"{cell.number_format}\t{cell.value!r}")


if __name__ == "__main__":
    main(sys.argv[1])
