// The card faces and the rest of the art are painted when first drawn: a client without a
// renderer, at a table with a hand dealt, has painted none of them, and each is still there to
// be painted on demand, at its size.
#include <gtest/gtest.h>

#include "TableWorld.h"
#include "table/CardFaceArt.h"
#include "table/TableArt.h"

namespace {

TEST(LazyArt, AClientThatDrawsNothingPaintsNothingAtATable) {
    {
        // The pictures are shared by every client of the process: earlier tests may have painted them.
        TableWorld earlier;
        earlier.engine().sprites().releasePainted();
    }
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4)));
    world.advance(3);
    ASSERT_FALSE(world.ui().UserCards.empty());
    engine::SpriteCatalog& art = world.engine().sprites();
    EXPECT_EQ(art.paintedCount(), 0u);

    const engine::SpriteRef face = art.get(std::string(kCardFolder) + "k-14");
    ASSERT_TRUE(face->waitsForPaint());
    EXPECT_EQ(face->size(), engine::Vec2(kCardArtWidth, kCardArtHeight));
    EXPECT_EQ(face->bytes().size(), size_t(kCardArtWidth) * kCardArtHeight * 4);
    EXPECT_EQ(face->bytes(), drawCardFace(CardType::k, 14).rgba);
    EXPECT_EQ(art.paintedCount(), 1u);
    art.releasePainted();
    EXPECT_TRUE(face->waitsForPaint());
}

}  // namespace
