#include "analysis/Sav.h"
