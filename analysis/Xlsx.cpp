#include "analysis/Xlsx.h"
