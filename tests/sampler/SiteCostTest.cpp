// The cost per motif site: the mixture weights the samplers see and the
// posterior score that picks the best sample both charge c nats per site.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::SamplerFixture;

TEST(SiteCost, MotifWeightsScaledAndTheRestToBackground) {
    SamplerFixture f(">a\n" + testsupport::Letters(300) + "\n");
    f.Setup();
    f.settings.siteCost = 1.5;
    std::vector<double> w = {0.02, 0.05, 0.01, 0.92};  // K = 3, background last
    f->ApplySiteCost(w.data());
    const double factor = std::exp(-1.5);
    EXPECT_DOUBLE_EQ(w[0], 0.02 * factor);
    EXPECT_DOUBLE_EQ(w[1], 0.05 * factor);
    EXPECT_DOUBLE_EQ(w[2], 0.01 * factor);
    EXPECT_DOUBLE_EQ(w[3], 1.0 - w[0] - w[1] - w[2]);
    // a site in a module now gains ln(pi_k) - 1.5 instead of ln(pi_k)
    EXPECT_NEAR(std::log(w[1]), std::log(0.05) - 1.5, 1e-12);
}

TEST(SiteCost, ScoreChargesEachSite) {
    SamplerFixture f(">a\n" + testsupport::Letters(400) + "\n>b\n" + testsupport::Letters(350, 3) +
                     "\n");
    f.Setup();
    f->RandPickSite();
    const double plain = f->CalLogPostPrSample();
    long long sites = 0;
    for (int k = 0; k < f.settings.motifCount; ++k) sites += f->state.siteTotals[k];
    ASSERT_GT(sites, 0);
    f.settings.siteCost = 0.75;
    EXPECT_NEAR(f->CalLogPostPrSample(), plain - 0.75 * sites, 1e-9);
    f.settings.siteCost = 0.0;  // off: the classic score, bit for bit
    EXPECT_EQ(f->CalLogPostPrSample(), plain);
}
