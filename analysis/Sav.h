// A table as an SPSS data file.
#pragma once
