/* Stands in for the software GL driver in the thread sanitizer's own check:
 * built without the sanitizer and named as the driver, it calls back into the
 * program as the driver does, and hands a lock between its own threads
 * through a signal the sanitizer cannot see, as the driver's fences do. */
#include <pthread.h>
#include <stdlib.h>

void FakeDriverCall(void (*callback)(void))
{
    callback();
}

static pthread_mutex_t* s_Fence;
static volatile int s_Signalled;

static void* FakeDriverRasterise(void* unused)
{
    (void)unused;
    pthread_mutex_lock(s_Fence);
    pthread_mutex_unlock(s_Fence);
    s_Signalled = 1;
    return NULL;
}

void FakeDriverFinishFrame(void)
{
    pthread_t rasteriser;
    s_Fence = malloc(sizeof *s_Fence);
    pthread_mutex_init(s_Fence, NULL);
    s_Signalled = 0;
    if (pthread_create(&rasteriser, NULL, FakeDriverRasterise, NULL) != 0)
        return;
    /* The frame's finish sees the signal and lets the fence go. */
    while (!s_Signalled) {
    }
    pthread_mutex_destroy(s_Fence);
    free(s_Fence);
    pthread_join(rasteriser, NULL);
}
