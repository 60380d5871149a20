#pragma once

#define IDI_PELLWYN 1
