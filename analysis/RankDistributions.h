// The exact null distributions of the rank statistics.
#pragma once
