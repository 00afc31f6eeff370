// Tables as an xlsx workbook.
#pragma once
