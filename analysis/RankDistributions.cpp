#include "analysis/RankDistributions.h"
