#include "analysis/Compare.h"
