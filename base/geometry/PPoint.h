#pragma once
// PPoint: a point in pixels (x grows to the right, y downwards), single precision.

class PString;

class PPoint {
public:
    float x = 0.0f;
    float y = 0.0f;

    PPoint() = default;
    PPoint(float px, float py) : x(px), y(py) {}

    PPoint operator+(const PPoint& other) const { return PPoint(x + other.x, y + other.y); }
    PPoint operator-(const PPoint& other) const { return PPoint(x - other.x, y - other.y); }
    PPoint& operator+=(const PPoint& other) {
        x += other.x;
        y += other.y;
        return *this;
    }
    PPoint& operator-=(const PPoint& other) {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    bool operator==(const PPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const PPoint& other) const { return !(*this == other); }

    // (floor(x * f), floor(y * f))
    PPoint ScaleFloor(float f) const;
    // Floors both coordinates in place.
    PPoint Floor();
    // (floor(x + 0.5), floor(y + 0.5))
    PPoint Rounded() const;

    float DistanceTo(const PPoint& other) const;
    // Distance to the segment (x1, y1)-(x2, y2); the nearest point is written when asked.
    float DistanceToSegment(float x1, float y1, float x2, float y2, float* nearestX = nullptr,
                            float* nearestY = nullptr) const;

    void PrintToStream() const {}
    PString Dump() const;
};

// Distance from (px, py) to the segment (x1, y1)-(x2, y2); nearest point written when asked.
float DistanceToSegment(float x1, float y1, float x2, float y2, float px, float py, float* nearestX,
                        float* nearestY);
float DistanceToSegment(PPoint start, PPoint end, PPoint p, PPoint* nearest);
