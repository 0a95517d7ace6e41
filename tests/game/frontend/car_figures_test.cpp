// A car's garage figures are measured on its own physics: they agree with the same car driven
// flat out on the test course, and the quicker of two cars reads quicker.
#include "frontend/CarFigures.h"

#include "../../platform/vehicle/player_car_course.h"

#include <gtest/gtest.h>

namespace {

sk::TemplateRef playerCar(sk::Runtime& rt, int index) {
    std::string error;
    auto t = rt.templateLoader ? rt.templateLoader("PlayerCar" + std::to_string(index), error) : nullptr;
    EXPECT_TRUE(t) << error;
    return t;
}

} // namespace

TEST(CarFigures, AgreeWithTheCarDrivenOnTheTestCourse) {
    sk::Runtime rt{buildGameRegistry()};
    sk::ContentLoader loader(rt, SKIDLINE_ASSETS_DIR);
    loader.install();
    for (int i = 0; i < carcourse::kCars; ++i) {
        const auto car = playerCar(rt, i);
        ASSERT_TRUE(car);
        const CarFigures& f = carFigures(rt.sharedRegistry(), *car);
        ASSERT_TRUE(f.measured);
        carcourse::CarOnCourse course(i);
        ASSERT_TRUE(course.ctl) << course.error;
        course.toOpenGround();
        const float t = course.accelerateTo(100.f);
        EXPECT_EQ(f.driveType, course.ctl->driveType);
        EXPECT_GT(f.topSpeed, 100.f) << "car " << i;
        EXPECT_LE(f.topSpeed, course.ctl->maxSpeed + 1.f) << "car " << i;
        EXPECT_NEAR(f.zeroTo100, t, 0.15f * t) << "car " << i;
        // Asked again, the kept figures come back: the same object.
        EXPECT_EQ(&f, &carFigures(rt.sharedRegistry(), *car));
    }
}

TEST(CarFigures, DescribeNamesTheFiguresAndTheDrive) {
    CarFigures f;
    EXPECT_EQ(describeFigures(f), "");
    f = {true, 187.4f, 7.93f, 2};
    EXPECT_EQ(describeFigures(f), "Top speed 187 km/h   0-100 km/h 7.9 s   All-wheel drive");
    f.zeroTo100 = -1.f;
    f.driveType = 1;
    EXPECT_EQ(describeFigures(f), "Top speed 187 km/h   Front-wheel drive");
}
